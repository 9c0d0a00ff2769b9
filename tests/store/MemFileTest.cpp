/*
 * Tests the MEM variable file code. WriteMemFile lays out the fixed kMemVarNames variables as
 * 32-byte headers, each followed by NUL-ended text or an 8-byte little-endian double. ReadMemFile
 * parses strictly and names the path and fault. ReadMemVar looks up one name and reads as far as
 * it can. MemValuesForRewrite and SaveMemFile form the save path, which replaces the file in one
 * step and reports failures through the message sink. The helpers build headers byte by byte, so
 * files in the authority's own layout can be fed in.
 */
#include "RecordingSink.h"
#include "store/MemFile.h"

#include "store/Cp949.h"
#include "store/MessageSink.h"

#include "TempDir.h"

#include <gtest/gtest.h>

#include <sys/resource.h>

#include <bit>
#include <csignal>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <set>
#include <vector>

namespace {

namespace fs = std::filesystem;

// value() throws if the text has no CP949 form, which fails the test instead of producing wrong
// bytes.
std::string Cp(const char* utf8)
{
    return cp949::FromUtf8(utf8).value();
}

std::string Repeat(const std::string& s, int n)
{
    std::string out;
    for (int i = 0; i < n; ++i)
        out += s;
    return out;
}

// A variable header as the authority's tools write it.
std::string Header(const std::string& name, unsigned char type, unsigned char b16, unsigned char b17)
{
    // Name NUL-padded from offset 0 and the type byte at 11. Bytes 16 and 17 hold a text length
    // (low, high) or a number's width and decimals.
    std::string h(32, '\0');
    h.replace(0, name.size(), name);
    h[11] = static_cast<char>(type);
    h[16] = static_cast<char>(b16);
    h[17] = static_cast<char>(b17);
    return h;
}

// The length counts the NUL. For example, 300 bytes of text give 301, stored as 0x2D then 0x01.
// The default 0xC3 is 'C' with the high bit set.
std::string CVar(const std::string& name, const std::string& text, unsigned char type = 0xC3)
{
    const std::size_t length = text.size() + 1;
    return Header(name, type, static_cast<unsigned char>(length & 0xFF), static_cast<unsigned char>(length >> 8)) +
           text + std::string(1, '\0');
}

std::string Double(double v)
{
    // Shifting the integer value emits the IEEE bits low byte first, whatever the host's byte
    // order.
    const auto bits = std::bit_cast<std::uint64_t>(v);
    std::string out;
    for (int i = 0; i < 8; ++i)
        out.push_back(static_cast<char>(bits >> (8 * i)));
    return out;
}

std::string NVar(const std::string& name, double v, unsigned char width = 0, unsigned char decimals = 0)
{
    // 0xCE is 'N' with the high bit set. Width and decimals only fill header bytes 16 and 17.
    return Header(name, 0xCE, width, decimals) + Double(v);
}

// Values are indexed by the CMN_ constants. IPMT, MAXD, MRG, PRT and TOP are the five numeric
// slots and hold decimal text. The rest are text.
store::MemValues SampleValues()
{
    store::MemValues v;
    v[store::CMN_AUTH] = Cp("조달청");
    v[store::CMN_CDNO] = "A-0917";
    v[store::CMN_COMP] = Cp("한빛건설(주)");
    v[store::CMN_CONA] = Cp("김대표");
    v[store::CMN_DESC] = Cp("국도 2호선 확장공사");
    v[store::CMN_IPMT] = "125000000";
    v[store::CMN_MAXD] = "0";
    v[store::CMN_MRG] = "0";
    v[store::CMN_MTNO] = "2024-113";
    v[store::CMN_NAME] = Cp("이담당");
    v[store::CMN_PRT] = "0";
    v[store::CMN_TEL] = "02-123-4567";
    v[store::CMN_TOP] = "0";
    v[store::CMN_TYPE] = "2";
    v[store::CMN_WRIT] = "";
    return v;
}

std::set<std::string> DirEntries(const TempDir& dir)
{
    // Bare file names, so a test can see that nothing beside the target was created or left
    // behind.
    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator(dir.path()))
        names.insert(entry.path().filename().string());
    return names;
}


TEST(MemFile, WrittenFileHasTheExactLayout)
{
    TempDir dir;
    const std::string path = dir.file("BID.MEM");
    const store::MemValues values = SampleValues();
    ASSERT_TRUE(store::WriteMemFile(path, values));

    const std::string bytes = ReadFileBytes(path);
    std::size_t textBytes = 0;
    for (std::size_t i = 0; i < store::kMemVarCount; ++i)
        if (store::kMemVarNames[i].type == 'C')
            textBytes += values[i].size() + 1;
    // 15 headers, each text's bytes plus its NUL, and 8 bytes for each of the five numbers. For
    // example, CMN_AUTH's 6 CP949 bytes take 7. No 0x1A end mark is written.
    EXPECT_EQ(bytes.size(), 15 * 32 + textBytes + 5 * 8);
    EXPECT_NE(bytes.back(), '\x1A');

    // The first variable, CMN_AUTH "조달청": 6 bytes and the NUL.
    EXPECT_EQ(bytes.substr(0, 32 + 7), std::string("CMN_AUTH\0\0\0\xC3\0\0\0\0\x07\0", 18) +
                                           std::string(14, '\0') + Cp("조달청") + std::string(1, '\0'));
    // CMN_IPMT, the first number: width 0, decimals 0, the double little-endian.
    const std::size_t ipmt = bytes.find("CMN_IPMT");
    ASSERT_NE(ipmt, std::string::npos);
    // A written number carries width 0 and decimals 0, so its header is all zero after the type
    // byte.
    EXPECT_EQ(bytes.substr(ipmt, 40), std::string("CMN_IPMT\0\0\0\xCE", 12) + std::string(20, '\0') +
                                          std::string("\0\0\0\0\x65\xCD\x9D\x41", 8));

    std::vector<store::MemVar> vars;
    std::string error;
    // The strict reader must return the variables in kMemVarNames order with their type letters,
    // and the single-name lookup must agree with it.
    ASSERT_TRUE(store::ReadMemFile(path, vars, error)) << error;
    ASSERT_EQ(vars.size(), store::kMemVarCount);
    for (std::size_t i = 0; i < store::kMemVarCount; ++i) {
        SCOPED_TRACE(store::kMemVarNames[i].name);
        EXPECT_EQ(vars[i].name, store::kMemVarNames[i].name);
        EXPECT_EQ(vars[i].type, store::kMemVarNames[i].type);
        EXPECT_EQ(vars[i].value, values[i]);
        EXPECT_EQ(store::ReadMemVar(path, vars[i].name), values[i]);
    }
}

// Texts go in up to their first NUL (a reader stops there) and at most 1000 bytes, cut between
// characters; the length in bytes 16-17 counts the NUL and uses both bytes.
TEST(MemFile, LongAndOddTextsAreCutWhereReadersAgree)
{
    struct Case {
        const char* what;
        std::string value;
        std::string stored;
    };
    const std::string ga = Cp("가");
    // "가" takes 2 CP949 bytes. 501 copies (1002 bytes) are cut to 1000. "A" plus 500 copies is
    // 1001 bytes, where the limit falls inside the last character, so the whole character goes and
    // 999 remain. Stored lengths such as 1001 need the high byte (0x03).
    const Case cases[] = {
        {"exactly 1000 bytes", Repeat(ga, 500), Repeat(ga, 500)},
        {"1002 bytes", Repeat(ga, 501), Repeat(ga, 500)},
        {"1001 bytes, a character across the limit", "A" + Repeat(ga, 500), "A" + Repeat(ga, 499)},
        {"embedded NUL", std::string("ab\0cd", 5), "ab"},
    };
    TempDir dir;
    const std::string path = dir.file("BID.MEM");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        store::MemValues values = SampleValues();
        values[store::CMN_AUTH] = c.value;
        ASSERT_TRUE(store::WriteMemFile(path, values));
        const std::string bytes = ReadFileBytes(path);
        const std::size_t length = c.stored.size() + 1;
        EXPECT_EQ(static_cast<unsigned char>(bytes[16]), length & 0xFF);
        EXPECT_EQ(static_cast<unsigned char>(bytes[17]), length >> 8);
        EXPECT_EQ(bytes.substr(32, length), c.stored + std::string(1, '\0'));
        EXPECT_EQ(store::ReadMemVar(path, "CMN_AUTH"), c.stored);
        // A later variable still reads correctly, so the stored length moved the reader to the
        // right next header.
        EXPECT_EQ(store::ReadMemVar(path, "CMN_CDNO"), "A-0917");
    }
}

TEST(MemFile, NumberTextsWrittenOrRefused)
{
    struct Case {
        std::string text;
        bool ok;
        std::string readBack;
    };
    // Blanks around the digits are accepted, and empty text is written as 0. Digit grouping,
    // trailing letters and "inf" are refused. Read-back text carries no trailing zeros (0.5).
    const Case cases[] = {
        {"125000000", true, "125000000"},
        {" 125000000 ", true, "125000000"},
        {"", true, "0"}, // a number missing from the old file
        {"0.5", true, "0.5"},
        {"-3", true, "-3"},
        {"1,000", false, ""},
        {"12a", false, ""},
        {"inf", false, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("\"" + c.text + "\"");
        TempDir dir;
        const std::string path = dir.file("BID.MEM");
        store::MemValues values = SampleValues();
        values[store::CMN_IPMT] = c.text;
        std::string error;
        EXPECT_EQ(store::WriteMemFile(path, values, &error), c.ok);
        // A refused write creates no file, so the lookup reads "" and the fresh directory stays
        // empty, without even a temporary file.
        EXPECT_EQ(store::ReadMemVar(path, "CMN_IPMT"), c.readBack);
        if (!c.ok) {
            EXPECT_NE(error.find("CMN_IPMT"), std::string::npos) << error;
            EXPECT_TRUE(DirEntries(dir).empty());
        }
    }
}

// A file as the authority hands it out: its own order, a variable of its own, numbers with a width,
// a type byte without the high bit, and the end mark.
TEST(MemFile, ReadsAnAuthorityFile)
{
    TempDir dir;
    const std::string path = dir.file("BID.MEM");
    const std::string desc = Cp("국도 2호선 확장공사");
    WriteFileBytes(path, CVar("CMN_TYPE", "1") + NVar("CMN_IPMT", 125000000.0, 15, 0) +
                             CVar("CMN_DESC", desc) + CVar("CMN_XTRA", "x") + NVar("N_ZERO", 0.0) +
                             NVar("N_NEGZERO", -0.0) + NVar("N_GROUP", 1234567.0, 10, 2) +
                             NVar("N_HALF", 0.5) + NVar("N_SUM", 0.1 + 0.2) +
                             NVar("N_15", 123456789012345.0) + NVar("N_BIG", 1e15) +
                             NVar("N_FRAC", -1234567.891) + CVar("CMN_EMPTY", "") +
                             CVar("CMN_ASCII", "C", 'C') + CVar("CMN_TEL", "02-123-4567") + "\x1A");

    // Lookups ignore the case of the name. Numbers print as the shortest decimal that round-trips:
    // -0 gives "0", 0.1+0.2 gives "0.3", and 1e15 comes out in plain digits. An absent name, or a
    // mere prefix such as "CMN_TYP", gives "".
    const std::pair<const char*, std::string> cases[] = {
        {"CMN_TYPE", "1"},
        {"CMN_IPMT", "125000000"},
        {"cmn_desc", desc},
        {"Cmn_Xtra", "x"},
        {"N_ZERO", "0"},
        {"N_NEGZERO", "0"},
        {"N_GROUP", "1234567"},
        {"N_HALF", "0.5"},
        {"N_SUM", "0.3"},
        {"N_15", "123456789012345"},
        {"N_BIG", "1000000000000000"}, // plain digits: the cover reads CMN_IPMT as a number
        {"N_FRAC", "-1234567.891"},
        {"CMN_EMPTY", ""},
        {"CMN_ASCII", "C"},
        {"CMN_TEL", "02-123-4567"}, // the last one, before 0x1A
        {"CMN_NONE", ""},
        {"CMN_TYP", ""},
    };
    for (const auto& [name, value] : cases)
        EXPECT_EQ(store::ReadMemVar(path, name), value) << name;

    std::vector<store::MemVar> vars;
    std::string error;
    ASSERT_TRUE(store::ReadMemFile(path, vars, error)) << error;
    // The strict reader keeps the file's own order and its extra variable, 15 in all. The trailing
    // 0x1A is not a variable.
    ASSERT_EQ(vars.size(), 15u);
    EXPECT_EQ(vars.front().name, "CMN_TYPE");
    EXPECT_EQ(vars[1].type, 'N');
    EXPECT_EQ(vars.back().name, "CMN_TEL");

    // A missing file reads as empty text rather than failing.
    EXPECT_EQ(store::ReadMemVar(dir.file("NONE.MEM"), "CMN_TYPE"), "");
}

// One row per fault. The strict reader names the file and the fault; the tolerant one still reads
// what comes before it and never runs past the end.
TEST(MemFile, DamagedFilesRejectedByTheStrictReader)
{
    struct Case {
        const char* what;
        std::string tail;
        std::string faultPart;
    };
    // Each tail follows a valid CMN_TYPE. The messages quote computed counts: length bytes 5 and
    // 0xFF give 5 + 255*256 = 65285. "CMN_DESCRIP" fills all 11 name bytes. A 0x1A ends the file
    // only as its last byte, so two of them leave a 2-byte header.
    const Case cases[] = {
        {"text longer than the file", Header("CMN_DESC", 0xC3, 50, 0) + "short", "runs past the end"},
        {"length high byte past the end", Header("CMN_DESC", 0xC3, 5, 0xFF) + "abcd", "65285 bytes"},
        {"number cut short", Header("CMN_IPMT", 0xCE, 0, 0) + "\0\0\0\0", "runs past the end"},
        {"header cut short", std::string("CMN_DESC\0\0\0\xC3", 12), "cut short (12 of 32 bytes)"},
        {"two end marks", "\x1A\x1A", "cut short (2 of 32 bytes)"},
        {"unknown type", Header("CMN_DESC", 0xC1, 2, 0) + "a", "unknown type byte 0xC1"},
        {"logical variable", Header("CMN_FLAG", 0xCC, 1, 0) + "T", "type byte 0xCC"},
        {"name without NUL", Header("CMN_DESCRIP", 0xC3, 2, 0) + "a" + std::string(1, '\0'),
         "no NUL within 11 bytes"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir dir;
        const std::string path = dir.file("BID.MEM");
        WriteFileBytes(path, CVar("CMN_TYPE", "2") + c.tail);

        std::vector<store::MemVar> vars;
        std::string error;
        EXPECT_FALSE(store::ReadMemFile(path, vars, error));
        EXPECT_NE(error.find(path), std::string::npos) << error;
        EXPECT_NE(error.find(c.faultPart), std::string::npos) << error;

        // The tolerant lookup still returns the variable before the fault, and "" for the damaged
        // one and anything after it.
        EXPECT_EQ(store::ReadMemVar(path, "CMN_TYPE"), "2");
        EXPECT_EQ(store::ReadMemVar(path, "CMN_DESC"), "");
        EXPECT_EQ(store::ReadMemVar(path, "CMN_IPMT"), "");
    }

    std::vector<store::MemVar> vars;
    std::string error;
    TempDir dir;
    EXPECT_FALSE(store::ReadMemFile(dir.file("BID.MEM"), vars, error));
    EXPECT_NE(error.find(dir.file("BID.MEM")), std::string::npos) << error;
    // A directory path fails as a read error.
    EXPECT_FALSE(store::ReadMemFile(dir.str(), vars, error)); // a directory: a read error
    // A file that is empty or holds only the end mark is valid and has no variables.
    for (const std::string bytes : {"", "\x1A"}) {
        WriteFileBytes(dir.file("EMPTY.MEM"), bytes);
        EXPECT_TRUE(store::ReadMemFile(dir.file("EMPTY.MEM"), vars, error)) << error;
        EXPECT_TRUE(vars.empty());
    }
}

// A save starts from the old file: the dialog variables and the type stay, the unused ones are
// reset whatever the authority wrote, and the file is replaced in one step with its mode kept.
TEST(MemFile, RewriteReplacesTheFileInOneStep)
{
    TempDir dir;
    const std::string path = dir.file("BID.MEM");
    const std::string desc = Cp("국도 2호선 확장공사");
    WriteFileBytes(path, CVar("CMN_WRIT", "x") + NVar("CMN_MAXD", 7) + NVar("CMN_MRG", 1.5) +
                             NVar("CMN_PRT", 2) + NVar("CMN_TOP", 3) + CVar("CMN_DESC", desc) +
                             CVar("CMN_TYPE", "1") + NVar("CMN_IPMT", 99) + CVar("CMN_XTRA", "y") +
                             "\x1A");
    // An unusual mode, so the test can show that the save keeps it.
    fs::permissions(path, fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);

    // The old file's DESC, TYPE and IPMT are carried over. CMN_AUTH, absent there, comes back as
    // "".
    store::MemValues values = store::MemValuesForRewrite(path);
    EXPECT_EQ(values[store::CMN_DESC], desc);
    EXPECT_EQ(values[store::CMN_TYPE], "1");
    EXPECT_EQ(values[store::CMN_IPMT], "99");
    EXPECT_EQ(values[store::CMN_AUTH], "");
    values[store::CMN_IPMT] = "125000000";

    RecordingSink sink;
    ASSERT_TRUE(store::SaveMemFile(path, values));
    EXPECT_TRUE(sink.messages.empty());
    // Only the target remains, so the temporary was renamed over it rather than left beside it.
    EXPECT_EQ(DirEntries(dir), std::set<std::string>{"BID.MEM"});
    EXPECT_EQ(fs::status(path).permissions(),
              fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);

    // MAXD, MRG, PRT and TOP go back to 0 and WRIT to "", although the old file held other values.
    // CMN_XTRA, not among the fixed variables, is dropped.
    const std::pair<const char*, std::string> expected[] = {
        {"CMN_MAXD", "0"}, {"CMN_MRG", "0"},  {"CMN_PRT", "0"},         {"CMN_TOP", "0"},
        {"CMN_WRIT", ""},  {"CMN_TYPE", "1"}, {"CMN_IPMT", "125000000"}, {"CMN_DESC", desc},
        {"CMN_XTRA", ""},
    };
    for (const auto& [name, value] : expected)
        EXPECT_EQ(store::ReadMemVar(path, name), value) << name;
}

// Lowers the file size limit for one test so that writing fails midway, as on a full disk.
class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t bytes)
    {
        // SIGXFSZ is ignored so that passing the limit makes the write fail with an error instead
        // of killing the process. Only the soft limit is lowered, so the destructor can raise it
        // back.
        getrlimit(RLIMIT_FSIZE, &m_old);
        m_oldHandler = std::signal(SIGXFSZ, SIG_IGN);
        rlimit limit = m_old;
        limit.rlim_cur = bytes;
        setrlimit(RLIMIT_FSIZE, &limit);
    }
    ~FileSizeLimit()
    {
        setrlimit(RLIMIT_FSIZE, &m_old);
        std::signal(SIGXFSZ, m_oldHandler);
    }

private:
    rlimit m_old{};
    void (*m_oldHandler)(int) = nullptr;
};

// Whatever stops the save, the old file stays byte for byte, nothing else is left behind, and the
// user hears about it with the system's message.
TEST(MemFile, FailedSaveKeepsTheOldFileAndSaysSo)
{
    struct Case {
        const char* what;
        std::string relativePath;
        bool readOnly;
        rlim_t sizeLimit; // 0: none
    };
    // The size limit of 100 bytes is below the 15 headers alone (480 bytes), so the write stops
    // midway.
    const Case cases[] = {
        {"read-only file", "BID.MEM", true, 0},
        {"directory missing", "gone/BID.MEM", false, 0},
        {"write cut off", "BID.MEM", false, 100},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir dir;
        const std::string path = dir.file(c.relativePath);
        const std::string old = CVar("CMN_TYPE", "2") + CVar("CMN_DESC", Cp("옛 공사")) + "\x1A";
        // In the missing-directory case nothing is written beforehand, so fs::exists(path) later
        // stays false.
        if (fs::exists(fs::path(path).parent_path()))
            WriteFileBytes(path, old);
        if (c.readOnly)
            fs::permissions(path, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
        const std::set<std::string> before = DirEntries(dir);

        RecordingSink sink;
        std::optional<FileSizeLimit> limit;
        if (c.sizeLimit)
            limit.emplace(c.sizeLimit);
        const bool saved = store::SaveMemFile(path, SampleValues());
        // The limit is lifted before the assertions, so the test's own output is not cut by it.
        limit.reset();
        EXPECT_FALSE(saved);
        ASSERT_EQ(sink.messages.size(), 1u);
        EXPECT_EQ(sink.messages[0].text, "정보 화일(" + path + "를 저장할 수 없습니다.");
        EXPECT_EQ(sink.messages[0].caption, "오류");
        EXPECT_EQ(sink.messages[0].icon, store::MessageIcon::Error);
        // The directory holds exactly what it held before the save, so no temporary file is left
        // behind.
        EXPECT_EQ(DirEntries(dir), before);
        if (fs::exists(path)) {
            EXPECT_EQ(ReadFileBytes(path), old);
        }
    }
}

} // namespace
