/*
 * Tests the table file layer against the exact bytes on disk. Creation writes a 32-byte header,
 * one 32-byte descriptor per field and a terminator; records follow, each with a leading flag
 * byte, and the file ends with an end mark. Work areas opened over a table append, change, delete
 * and pack records. Damaged or unusual files are refused without being written to, and write
 * failures surface as StoreError. TempDir gives each test its own directory, and the file helpers
 * read and write whole files as bytes.
 */
#include "store/BidTable.h"
#include "store/DbfFile.h"
#include "store/StoreError.h"
#include "store/WorkArea.h"

#include "TempDir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <sys/stat.h>

#include <cmath>
#include <fstream>
#include <numeric>
#include <random>
#include <csignal>
#include <sys/resource.h>
#include <filesystem>
#include <functional>

using namespace store;

namespace {

// Three fields give a header of 32 + 3 * 32 + 1 = 129 bytes and records of 1 + 10 + 8 + 2 = 21
// bytes, sizes that several tests below take as fixed.
std::vector<DbfField> SmallLayout()
{
    return {{"NAME", 'C', 10, 0, 0}, {"QTY", 'N', 8, 3, 0}, {"PART", 'C', 2, 0, 0}};
}

unsigned char Byte(const std::string& bytes, std::size_t i)
{
    return static_cast<unsigned char>(bytes.at(i));
}

// Reads a little-endian 16-bit number from two bytes, so the bytes 0x81 and 0x00 give 129.
int Le16(const std::string& bytes, std::size_t i)
{
    return Byte(bytes, i) | (Byte(bytes, i + 1) << 8);
}

// Opens a table with the CDX index kind; a failed open marks the calling test as failed and shows
// the error text.
std::unique_ptr<WorkArea> OpenArea(const std::string& path, OpenMode mode = OpenMode::Exclusive)
{
    OpenFault fault;
    std::string error;
    auto area = WorkArea::Open(path, mode, IndexKind::Cdx, fault, error);
    EXPECT_TRUE(area) << error;
    return area;
}

// Bytes this process has handed to write calls so far.
long long BytesWritten()
{
    // Reads the wchar entry of Linux's /proc/self/io and returns -1 when the file or the entry is
    // missing.
    std::ifstream io("/proc/self/io");
    std::string name;
    long long value = 0;
    while (io >> name >> value)
        if (name == "wchar:")
            return value;
    return -1;
}

} // namespace

TEST(DbfFile, CreatedTableHasTheExactHeaderBytes)
{
    TempDir dir;
    std::string error;
    ASSERT_TRUE(DbfFile::Create(dir.file("T.DBF"), SmallLayout(), error)) << error;
    const std::string bytes = ReadFileBytes(dir.file("T.DBF"));

    // 32 header + 3 descriptors + terminator, then the end mark.
    ASSERT_EQ(bytes.size(), 32u + 3 * 32 + 1 + 1);
    EXPECT_EQ(Byte(bytes, 0), 0x03);
    EXPECT_GE(Byte(bytes, 1), 100); // years since 1900
    EXPECT_GE(Byte(bytes, 2), 1);
    EXPECT_EQ(bytes.substr(4, 4), std::string(4, '\0'));
    // The header length of 129 and the record length of 21 follow from the layout, and bytes 4 to
    // 7 are all zero for a table without records.
    EXPECT_EQ(Le16(bytes, 8), 129);
    EXPECT_EQ(Le16(bytes, 10), 1 + 10 + 8 + 2);
    EXPECT_EQ(Byte(bytes, 28), 0);
    EXPECT_EQ(Byte(bytes, 29), 0x79);
    EXPECT_EQ(bytes.substr(32, 11), std::string("NAME\0\0\0\0\0\0\0", 11));
    EXPECT_EQ(bytes[32 + 11], 'C');
    EXPECT_EQ(Byte(bytes, 32 + 16), 10);
    EXPECT_EQ(bytes[64 + 11], 'N');
    EXPECT_EQ(Byte(bytes, 64 + 16), 8);
    EXPECT_EQ(Byte(bytes, 64 + 17), 3);
    // The descriptors end at byte 128 with 0x0D, and the end mark follows at once because there
    // are no records.
    EXPECT_EQ(Byte(bytes, 128), 0x0D);
    EXPECT_EQ(Byte(bytes, 129), 0x1A);
}

TEST(DbfFile, AppendedRecordsAreCountedAndEndWithTheMark)
{
    TempDir dir;
    std::string error;
    ASSERT_TRUE(DbfFile::Create(dir.file("T.DBF"), SmallLayout(), error));
    {
        auto area = OpenArea(dir.file("T.DBF"));
        for (int i = 0; i < 3; ++i) {
            area->Append();
            area->SetString(0, "\xC3\xB6\xB1\xD9"); // 철근 in CP949
            area->SetNumber(1, 2.5 * i);
            area->SetString(2, "U");
            area->Post();
        }
        area->Close();
    }
    const std::string bytes = ReadFileBytes(dir.file("T.DBF"));
    const std::size_t header = 129;
    const std::size_t record = 21;
    ASSERT_EQ(bytes.size(), header + 3 * record + 1);
    // Byte 4 is the low byte of the record count, which is 3 after three posts.
    EXPECT_EQ(Byte(bytes, 4), 3);
    // The second record starts at 129 + 21. It holds a blank flag byte, the four CP949 bytes
    // padded with blanks to ten, 2.5 * 1 written as 2.500 right-aligned in eight, and U padded to
    // two.
    EXPECT_EQ(bytes.substr(header + record, record), std::string(" \xC3\xB6\xB1\xD9         2.500U "));
    EXPECT_EQ(Byte(bytes, bytes.size() - 1), 0x1A);
}

TEST(DbfFile, NumericFieldText)
{
    struct Case {
        double value;
        int width;
        int decimals;
        const char* text; // nullptr: refused
    };
    // Halves round away from zero, so 2.5 gives 3, -2.5 gives -3 and 0.0625 gives 0.063, and the
    // text is right-aligned in the width. Text wider than the field is refused: 1e12 in twelve,
    // -999999999999 in twelve, and 99999.96, which rounds to 100000.0, in seven. NaN is refused
    // too, and -0.0004 becomes 0.000 with no minus sign.
    const Case cases[] = {
        {2.5, 6, 0, "     3"},          {-2.5, 6, 0, "    -3"},      {0.0625, 8, 3, "   0.063"},
        {-0.0625, 8, 3, "  -0.063"},    {1234.5678, 14, 3, "      1234.568"},
        {999999999999.0, 12, 0, "999999999999"}, {1e12, 12, 0, nullptr}, {-99999999999.0, 12, 0, "-99999999999"},
        {-999999999999.0, 12, 0, nullptr}, {-0.0004, 8, 3, "   0.000"}, {0, 6, 0, "     0"},
        {12345.6, 6, 0, " 12346"},      {99999.96, 7, 1, nullptr},
    };
    for (const Case& c : cases) {
        std::string text;
        const bool ok = FormatNumericField(c.value, c.width, c.decimals, text);
        if (c.text) {
            EXPECT_TRUE(ok) << c.value;
            EXPECT_EQ(text, c.text) << c.value;
        } else {
            EXPECT_FALSE(ok) << c.value << " gave " << text;
        }
    }
    std::string text;
    EXPECT_FALSE(FormatNumericField(std::nan(""), 12, 0, text));
}

TEST(DbfFile, NumericFieldReading)
{
    struct Case {
        const char* text;
        bool ok;
        double value;
    };
    // Blank text reads as zero. Stars, thousands separators, inner blanks, a lone minus sign, two
    // points or letters are refused.
    const Case cases[] = {
        {"      ", true, 0},    {"  12.500", true, 12.5}, {"    -3", true, -3}, {"0", true, 0},
        {"******", false, 0},   {" 1,000", false, 0},     {" 1 000", false, 0}, {"  -", false, 0},
        {"  1.2.3", false, 0},  {"  12a", false, 0},
    };
    for (const Case& c : cases) {
        double value = -1;
        EXPECT_EQ(ParseNumericField(c.text, value), c.ok) << c.text;
        if (c.ok) {
            EXPECT_EQ(value, c.value) << c.text;
        }
    }
}

TEST(DbfFile, ValueTooWideIsRefusedAndTheRecordKeepsItsValue)
{
    TempDir dir;
    std::string error;
    ASSERT_TRUE(DbfFile::Create(dir.file("T.DBF"), SmallLayout(), error));
    auto area = OpenArea(dir.file("T.DBF"));
    area->Append();
    area->SetNumber(1, 12.5);
    area->Post();
    // 123456.0 needs ten characters with three decimals, more than the eight of QTY, so SetNumber
    // throws, and after Cancel the record still holds 12.5.
    EXPECT_THROW(area->SetNumber(1, 123456.0), StoreError);
    area->Cancel();
    EXPECT_EQ(area->GetNumber(1), 12.5);
    EXPECT_EQ(area->GetString(1), "  12.500");
}

TEST(DbfFile, TextIsCutToTheWidthNeverInsideATwoByteCharacter)
{
    TempDir dir;
    std::string error;
    ASSERT_TRUE(DbfFile::Create(dir.file("T.DBF"), {{"NAME", 'C', 5, 0, 0}}, error));
    auto area = OpenArea(dir.file("T.DBF"));
    area->Append();
    area->SetString(0, "\xB0\xA1\xB0\xA1\xB0\xA1"); // three two-byte characters in five bytes
    area->Post();
    // Five bytes hold two characters and half of the third; the half is dropped and the field is
    // padded with a blank.
    EXPECT_EQ(area->GetString(0), "\xB0\xA1\xB0\xA1 ");
}

TEST(DbfFile, DamagedTablesAreRefusedWithTheirFault)
{
    TempDir dir;
    std::string error;
    ASSERT_TRUE(DbfFile::Create(dir.file("GOOD.DBF"), SmallLayout(), error));
    {
        auto area = OpenArea(dir.file("GOOD.DBF"));
        area->Append();
        area->SetString(0, "A");
        area->Post();
        area->Close();
    }
    const std::string good = ReadFileBytes(dir.file("GOOD.DBF"));

    struct Poke {
        std::size_t offset;
        char value;
    };
    struct Case {
        const char* name;
        std::size_t keep; // bytes kept of the good file
        std::vector<Poke> pokes;
        const char* fault; // a piece of the error text
        std::string extra = {}; // bytes appended after what is kept
    };
    const std::size_t all = good.size();
    // Each case cuts or pokes the good one-record file. Bytes 8 and 9 are the header length, 10
    // the record length and 4 the record count; 32 and 43 are the first field's name and type, 80
    // the width of QTY, 128 the terminator and 129 the first record's flag byte.
    const Case cases[] = {
        {"ShortFile", 20, {}, "헤더보다 짧습니다"},
        {"HeaderLength", all, {{8, 0x10}, {9, 0x00}}, "헤더 길이"},
        {"HeaderPastEnd", all, {{9, 0x7F}}, "헤더 길이"},
        {"RecordLength", all, {{10, 30}}, "레코드 길이"},
        {"CountPastData", all, {{4, 5}}, "레코드 수(5)"},
        {"FieldType", all, {{32 + 11, 'X'}}, "형식 'X'"},
        {"FieldName", all, {{32, '\0'}}, "이름"},
        {"NoTerminator", all, {{128, 'Z'}}, "필드"},
        {"NumericWidth", all, {{64 + 16, 0}}, "숫자 필드 QTY"},
        {"DeletionFlag", all, {{129, 'x'}}, "삭제 표시"},
        // An append by another program that did not get to count its record: the bytes are never
        // cut off, the table is refused with both counts.
        {"UncountedRecord", all, {{4, 0}}, "레코드 수(0)가 파일에 있는 레코드(1)와 맞지 않습니다"},
        {"UncountedRecordWithoutEndMark", all - 1, {{4, 0}}, "레코드 수(0)가 파일에 있는 레코드(1)와 맞지 않습니다"},
        {"ZerosAfterTheTable", all, {}, "맞지 않습니다", std::string(100000, '\0')},
        {"ByteAfterTheEndMark", all, {}, "파일 길이", "x"},
    };
    // The damaged bytes are rebuilt both for writing and for the final check, so the file must
    // still equal them exactly after the refused open.
    auto damage = [&good](const Case& c) {
        std::string bytes = good.substr(0, c.keep);
        for (const Poke& p : c.pokes)
            bytes.replace(p.offset, 1, 1, p.value);
        return bytes + c.extra;
    };
    for (const Case& c : cases) {
        const std::string path = dir.file(std::string(c.name) + ".DBF");
        WriteFileBytes(path, damage(c));
        OpenFault fault;
        auto area = WorkArea::Open(path, OpenMode::Exclusive, IndexKind::Cdx, fault, error);
        EXPECT_FALSE(area) << c.name;
        EXPECT_EQ(fault, OpenFault::Damaged) << c.name;
        // The error must name the file as well as the fault.
        EXPECT_NE(error.find(path), std::string::npos) << c.name << ": " << error;
        EXPECT_NE(error.find(c.fault), std::string::npos) << c.name << ": " << error;
        EXPECT_EQ(ReadFileBytes(path), damage(c)) << c.name << " was written to";
    }
}

TEST(DbfFile, NumericFieldHoldingStarsIsAnErrorNamingTheRecord)
{
    TempDir dir;
    std::string error;
    ASSERT_TRUE(DbfFile::Create(dir.file("T.DBF"), SmallLayout(), error));
    {
        auto area = OpenArea(dir.file("T.DBF"));
        area->Append();
        area->Post();
        area->Close();
    }
    std::string bytes = ReadFileBytes(dir.file("T.DBF"));
    // Offset 129 + 11 is QTY in the first record, after the flag byte and the ten bytes of NAME.
    bytes.replace(129 + 11, 8, "********");
    WriteFileBytes(dir.file("T.DBF"), bytes);
    auto area = OpenArea(dir.file("T.DBF"));
    try {
        area->GetNumber(1);
        FAIL() << "stars read as a number";
    } catch (const StoreError& e) {
        const std::string text = e.what();
        EXPECT_NE(text.find("레코드 1"), std::string::npos) << text;
        EXPECT_NE(text.find("QTY"), std::string::npos) << text;
    }
}

TEST(DbfFile, OpenedTableKeepsItsHeaderBytesButCountAndDate)
{
    TempDir dir;
    std::string error;
    ASSERT_TRUE(DbfFile::Create(dir.file("T.DBF"), SmallLayout(), error));
    std::string bytes = ReadFileBytes(dir.file("T.DBF"));
    // The version byte, the date and bytes 29 and 31 get values that creation does not write. A
    // close with no changes must leave every byte as it is, and a posted record must rewrite only
    // the count and the date.
    bytes[0] = static_cast<char>(0x83);
    bytes[1] = 90; // 1990
    bytes[29] = 0x4E;
    bytes[31] = 0x11;
    WriteFileBytes(dir.file("T.DBF"), bytes);
    {
        auto area = OpenArea(dir.file("T.DBF"));
        area->Close(); // nothing changed: nothing written
    }
    EXPECT_EQ(ReadFileBytes(dir.file("T.DBF")), bytes);
    {
        auto area = OpenArea(dir.file("T.DBF"));
        area->Append();
        area->Post();
        area->Close();
    }
    const std::string after = ReadFileBytes(dir.file("T.DBF"));
    EXPECT_EQ(Byte(after, 0), 0x83);
    EXPECT_NE(Byte(after, 1), 90);
    EXPECT_EQ(Byte(after, 4), 1);
    EXPECT_EQ(Byte(after, 29), 0x4E);
    EXPECT_EQ(Byte(after, 31), 0x11);
}

TEST(DbfFile, PackKeepsLiveRecordsAndLeavesNoTemporaryFile)
{
    TempDir dir;
    std::string error;
    ASSERT_TRUE(DbfFile::Create(dir.file("T.DBF"), SmallLayout(), error));
    auto area = OpenArea(dir.file("T.DBF"));
    for (const char* name : {"A", "B", "C", "D"}) {
        area->Append();
        area->SetString(0, name);
        area->Post();
    }
    // Records 2 and 4 are marked deleted. After Pack only A and C remain, in their order, and the
    // file shrinks to two records.
    area->Go(2);
    area->Delete();
    area->Go(4);
    area->Delete();
    area->Pack();
    EXPECT_EQ(area->RecCount(), 2u);
    area->GoTop();
    EXPECT_EQ(area->GetString(0), "A         ");
    area->Skip(1);
    EXPECT_EQ(area->GetString(0), "C         ");
    area->Close();
    EXPECT_EQ(ReadFileBytes(dir.file("T.DBF")).size(), 129u + 2 * 21 + 1);
    int files = 0;
    // Only the table itself may remain in the directory; a file left behind by the pack would
    // raise the count.
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(dir.path()))
        ++files;
    EXPECT_EQ(files, 1);
}

// A disk that fills up: writes past a file-size limit fail. The failure surfaces as an error and a
// pack that cannot write its new file leaves the table as it was.
TEST(DbfFile, WriteFailuresAreReportedAndPackLeavesTheTable)
{
    TempDir dir;
    std::string error;
    ASSERT_TRUE(DbfFile::Create(dir.file("T.DBF"), SmallLayout(), error));
    auto area = OpenArea(dir.file("T.DBF"));
    for (int i = 0; i < 50; ++i) {
        area->Append();
        area->SetNumber(1, i);
        area->Post();
    }
    area->Commit();
    area->Go(10);
    area->Delete();
    area->Commit();
    const std::string before = ReadFileBytes(dir.file("T.DBF"));

    struct rlimit old {};
    getrlimit(RLIMIT_FSIZE, &old);
    // SIGXFSZ is ignored so that a write past the limit fails with an error instead of ending the
    // process. The old limit and the default handler are restored before the checks that read the
    // file.
    std::signal(SIGXFSZ, SIG_IGN);
    struct rlimit tight = old;
    tight.rlim_cur = 512; // the new file of the pack cannot be written
    setrlimit(RLIMIT_FSIZE, &tight);
    // The failed pack leaves the table with all 50 records, the deleted one included.
    EXPECT_THROW(area->Pack(), StoreError);
    EXPECT_EQ(area->RecCount(), 50u);
    tight.rlim_cur = before.size() + 10; // nor the appended records
    setrlimit(RLIMIT_FSIZE, &tight);
    for (int i = 0; i < 20; ++i) {
        area->Append();
        area->Post();
    }
    // The throw is expected from Commit, not from the posts before it.
    EXPECT_THROW(area->Commit(), StoreError);
    setrlimit(RLIMIT_FSIZE, &old);
    std::signal(SIGXFSZ, SIG_DFL);

    // After Cancel, the header with its record count and all 50 records must match the earlier
    // file; the comparison leaves out the last byte of the earlier file.
    area->Cancel();
    EXPECT_EQ(ReadFileBytes(dir.file("T.DBF")).substr(0, before.size() - 1), before.substr(0, before.size() - 1));
    int files = 0;
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(dir.path()))
        ++files;
    EXPECT_EQ(files, 1); // no temporary file left
}

TEST(DbfFile, OnlyRegularWritableFilesAreOpenedAndLinksAreResolvedOnce)
{
    TempDir dir;
    std::string error;
    ASSERT_TRUE(DbfFile::Create(dir.file("REAL.DBF"), SmallLayout(), error)) << error;
    {
        auto area = OpenArea(dir.file("REAL.DBF"));
        for (const char* name : {"A", "B"}) {
            area->Append();
            area->SetString(0, name);
            area->Post();
        }
        area->Close();
    }
    OpenFault fault;

    // A FIFO under the table's name is refused at once instead of waiting for a writer.
    ASSERT_EQ(::mkfifo(dir.file("FIFO.DBF").c_str(), 0644), 0);
    // Both read-only and exclusive opens must refuse the FIFO.
    for (OpenMode mode : {OpenMode::ReadOnly, OpenMode::Exclusive}) {
        EXPECT_FALSE(DbfFile::Open(dir.file("FIFO.DBF"), mode, fault, error));
        EXPECT_NE(error.find("일반 파일이 아닙니다"), std::string::npos) << error;
    }

    // A table marked read-only is read but never opened for writing, whoever runs the program.
    const std::string readOnly = dir.file("RO.DBF");
    WriteFileBytes(readOnly, ReadFileBytes(dir.file("REAL.DBF")));
    ::chmod(readOnly.c_str(), 0444);
    EXPECT_TRUE(DbfFile::Open(readOnly, OpenMode::ReadOnly, fault, error)) << error;
    // An exclusive open of the 0444 file fails, and the error names the file.
    EXPECT_FALSE(DbfFile::Open(readOnly, OpenMode::Exclusive, fault, error));
    EXPECT_NE(error.find(readOnly), std::string::npos) << error;

    // Through a link, in-place writes and the pack both reach the target; the link stays a link.
    const std::string link = dir.file("LINK.DBF");
    // The first record, A, is deleted and packed away through the link. REAL.DBF then holds one
    // record, while LINK.DBF is still a symlink and not a file the pack put in its place.
    std::filesystem::create_symlink(dir.file("REAL.DBF"), link);
    {
        auto area = OpenArea(link);
        area->GoTop();
        area->Delete();
        area->Pack();
        area->Close();
    }
    EXPECT_TRUE(std::filesystem::is_symlink(link));
    auto real = DbfFile::Open(dir.file("REAL.DBF"), OpenMode::ReadOnly, fault, error);
    ASSERT_TRUE(real) << error;
    EXPECT_EQ(real->RecordCount(), 1u);
}

// Every record of a table of 10 MB is changed once, in record order, backwards and in a shuffled
// order, as passes over tables stored in another order than the statement do. The file ends up
// with every change and the bytes written stay within twice the file, whatever the order.
TEST(DbfFile, ChangesInAnyOrderAreWrittenOnceWithinTwiceTheFile)
{
    // 40000 records of 250 bytes each, a blank flag byte plus 249 text bytes, make 10,000,000
    // bytes after a header of 32 + 32 + 1 = 65.
    constexpr std::uint32_t kRecords = 40000;
    struct Case {
        const char* name;
        std::function<void(std::vector<std::uint32_t>&)> arrange;
    };
    const Case cases[] = {
        {"record order", [](std::vector<std::uint32_t>&) {}},
        {"backwards", [](std::vector<std::uint32_t>& order) { std::reverse(order.begin(), order.end()); }},
        {"shuffled", [](std::vector<std::uint32_t>& order) { std::shuffle(order.begin(), order.end(), std::mt19937(7)); }},
        {"every third, shuffled",
         [](std::vector<std::uint32_t>& order) {
             // Keeps only records divisible by three, 13333 of the 40000, so the changed records
             // have gaps between them.
             std::erase_if(order, [](std::uint32_t r) { return r % 3 != 0; });
             std::shuffle(order.begin(), order.end(), std::mt19937(9));
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        std::string error;
        const std::string path = dir.file("T.DBF");
        ASSERT_TRUE(DbfFile::Create(path, {{"TEXT", 'C', 249, 0, 0}}, error)) << error;
        std::string record(250, ' ');
        {
            OpenFault fault;
            auto file = DbfFile::Open(path, OpenMode::Exclusive, fault, error);
            ASSERT_TRUE(file) << error;
            for (std::uint32_t r = 1; r <= kRecords; ++r)
                file->AppendRecord(record.data());
            file->Flush();
        }
        std::vector<std::uint32_t> order(kRecords);
        std::iota(order.begin(), order.end(), 1u);
        c.arrange(order);

        const auto size = std::filesystem::file_size(path);
        // The written-byte count is taken around the second pass only, so the initial appends do
        // not count against the bound of twice the file size.
        const long long before = BytesWritten();
        {
            OpenFault fault;
            auto file = DbfFile::Open(path, OpenMode::Exclusive, fault, error);
            ASSERT_TRUE(file) << error;
            for (std::uint32_t r : order) {
                const std::string text = std::to_string(r);
                // The record number goes right after the flag byte, and the text is blanked again
                // afterwards so the next record does not keep digits of a longer number.
                std::copy(text.begin(), text.end(), record.begin() + 1);
                file->WriteRecord(r, record.data());
                std::fill(record.begin() + 1, record.end(), ' ');
            }
            file->Flush();
        }
        const long long written = BytesWritten() - before;
        EXPECT_LE(written, static_cast<long long>(2 * size));

        const std::string bytes = ReadFileBytes(path);
        ASSERT_EQ(bytes.size(), size);
        std::vector<bool> changed(kRecords + 1, false);
        for (std::uint32_t r : order)
            changed[r] = true;
        const std::size_t header = 32 + 32 + 1;
        for (std::uint32_t r = 1; r <= kRecords; ++r) {
            const std::string expected = changed[r] ? std::to_string(r) : std::string();
            // A changed record's text must start with its number followed by a blank, and an
            // unchanged one with a blank, at 65 + (r - 1) * 250 + 1.
            const std::string stored = bytes.substr(header + (r - 1) * 250 + 1, expected.size() + 1);
            ASSERT_EQ(stored, expected + " ") << "record " << r;
        }
    }
}
