/*
 * Tests the number, text and file helpers. TruncateDigits and FormatNumber both start from a text
 * of the value rounded to seven decimals. IsNumberText and TextToNumber read numeric text. The
 * text helpers treat a CP949 two-byte character as one unit, so a trail byte never matches on its
 * own. CopyFileTo and DeleteMatching act on real files in a fresh TempDir, and the tests compare
 * the full set of names left behind, so a stray temporary file or a wrong deletion fails the test.
 */
#include "statement/model/NumberFunctions.h"

#include "TempDir.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <csignal>
#include <filesystem>
#include <set>
#include <string>

#include <sys/resource.h>

using namespace statement;

namespace {

// CP949 bytes: 가 B0 A1, 토 C5 E4, 공 B0 F8; 갂 81 41 has the trail byte "A".
const std::string Ga = "\xB0\xA1";
const std::string To = "\xC5\xE4";
const std::string Gong = "\xB0\xF8";
const std::string GakA = "\x81\x41";

// Collects the names in one directory, without recursing and including names that start with a
// dot. The file tests use it to prove nothing was added or removed.
std::set<std::string> NamesIn(const std::filesystem::path& directory)
{
    std::set<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(directory))
        names.insert(entry.path().filename().string());
    return names;
}

} // namespace

TEST(NumberFunctionsTest, TruncateDigitsCutsTheSevenDecimalTextTowardZero)
{
    struct Case {
        int digits;
        long double x;
        long double expected;
    };
    // Digits above seven return the value unchanged (1.123456789 at 8). Digits at or below seven
    // cut the rounded text. By the expected values, that text is at most 16 characters: up to
    // seven decimals for a positive value and six for a negative one, with fewer when the integer
    // part needs the room. For example, -100000000.1234567 becomes "-100000000.12346", keeping
    // five decimals.
    const Case cases[] = {
        {0, 1234.9L, 1234},
        {0, -1234.9L, -1234},
        {2, 1.239L, 1.23L},
        {3, -1.23456L, -1.234L},
        {5, 0.1L, 0.1L},
        {7, 1e-8L, 0},
        {8, 1.5L, 1.5L},
        {8, 1.123456789L, 1.123456789L},
        {INT_MAX, -0.3L, -0.3L},
        // Rounded to seven decimals before the cut.
        {0, 2.99999999L, 3},
        {0, -2.99999999L, -3},
        {0, 123456789012.6L, 123456789012},
        // A tie rounds away from zero; a negative value keeps only six decimals.
        {7, 0.00390625L, 0.0039063L},
        {7, -0.00390625L, -0.003906L},
        // Precision by magnitude and sign, just below and at each power of ten.
        {0, 99999999.99999995L, 99999999},
        {0, 99999999.99999996L, 100000000},
        {0, -99999999.99999995L, -100000000},
        {7, 99999999.1234567L, 99999999.1234567L},
        {7, -99999999.1234567L, -99999999.123457L},
        {7, 100000000.1234567L, 100000000.123457L},
        {7, -100000000.1234567L, -100000000.12346L},
        {7, 999999999.1234567L, 999999999.123457L},
        {7, 1000000000.1234567L, 1000000000.12346L},
        {7, -1000000000.1234567L, -1000000000.1235L},
        {7, 10000000000.1234567L, 10000000000.1235L},
        {7, -10000000000.1234567L, -10000000000.123L},
        {7, 99999999999.1234567L, 99999999999.1235L},
        {7, 100000000000.1234567L, 100000000000.123L},
        {7, -100000000000.1234567L, -100000000000.12L},
        {7, 999999999999.1234567L, 999999999999.123L},
        {7, 1000000000000.1234567L, 1000000000000.12L},
        {7, -1000000000000.1234567L, -1000000000000.1L},
        {0, 999999999999.996L, 999999999999},
        {0, -999999999999.996L, -1000000000000},
        // Negative digits cut whole tens, hundreds, ...
        {-2, 12345, 12300},
        {-2, -12345.9L, -12300},
        {-2, 45, 0},
        {-1, -5, 0},
        {-3, 999.9L, 0},
        {-1, 123456789012.6L, 123456789010},
        {-20, 5, 0},
        {INT_MIN, 12345, 0},
        // Cuts to zero are plain 0, never -0.
        {0, -0.5L, 0},
        {2, -0.001L, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "digits " << c.digits << ", x " << c.x);
        // The sign bit is checked as well as the value, because EXPECT_EQ counts -0 equal to 0.
        const long double result = TruncateDigits(c.digits, c.x);
        EXPECT_EQ(result, c.expected);
        EXPECT_EQ(std::signbit(result), std::signbit(c.expected));
    }
}

TEST(NumberFunctionsTest, FormatNumberDropsTrailingZerosByStyleAndMinimum)
{
    struct Case {
        int minDecimals;
        int style;
        long double x;
        const char* expected;
    };
    // Styles 1 and 2 show zero as an empty text. Styles 1 and 0 group thousands, and styles 2 and
    // 3 do not. Any other style behaves like 0. minDecimals pads with zeros but stops at seven, as
    // {9, 3, 1} gives "1.0000000". Padding never cuts shown decimals, so 1.2345 with two keeps all
    // four.
    const Case cases[] = {
        {0, 1, 1234567.5L, "1,234,567.5"},
        {0, 1, 0, ""},
        {0, 0, 0, "0"},
        {2, 3, 12, "12.00"},
        {0, 3, -12.34L, "-12.34"},
        {0, 0, 1e12L, "1,000,000,000,000"},
        {0, 0, -1e12L, "-1,000,000,000,000"},
        // Styles: 2 plain and zero empty, 3 plain and zero shown, others grouped like 0.
        {0, 2, 0, ""},
        {0, 3, 0, "0"},
        {0, 2, 1234567.5L, "1234567.5"},
        {0, 7, 0, "0"},
        {0, -1, 1234.5L, "1,234.5"},
        {1, 1, 0, ""},
        {2, 0, 0, "0.00"},
        // A value that rounds to zero in seven decimals is zero, of either sign.
        {0, 1, 1e-8L, ""},
        {0, 2, -1e-8L, ""},
        {0, 0, -1e-8L, "0"},
        // Only zeros after the point go, never those of the integer part.
        {0, 3, 100, "100"},
        {0, 0, 1000000, "1,000,000"},
        {0, 0, -1234567.891L, "-1,234,567.891"},
        {3, 0, 1.5L, "1.500"},
        {2, 0, 1.2345L, "1.2345"},
        {7, 3, 1, "1.0000000"},
        {9, 3, 1, "1.0000000"},
        // The seven-decimal text decides what is shown.
        {0, 3, 0.00390625L, "0.0039063"},
        {0, 3, -0.00390625L, "-0.003906"},
        {0, 3, 99999999.99999996L, "100000000"},
        {0, 0, 123456789012.6L, "123,456,789,012.6"},
        {0, 0, -123456789012.678L, "-123,456,789,012.68"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "minDecimals " << c.minDecimals << ", style " << c.style
                                        << ", x " << c.x);
        EXPECT_EQ(FormatNumber(c.minDecimals, c.style, c.x), c.expected);
    }
}

TEST(NumberFunctionsTest, IsNumberTextAcceptsSignDigitsAndOnePoint)
{
    struct Case {
        const char* text;
        bool expected;
        const char* textAfter;
    };
    // An empty or all-blank text is rewritten to "0" and accepted; every other text is left as it
    // is. A sign is allowed only first and a point only once, and blanks only around the number. A
    // lone "-" or "." is accepted even though TextToNumber reads it as 0.
    const Case cases[] = {
        {"12.5", true, "12.5"},
        {"-3", true, "-3"},
        {"+7", true, "+7"},
        {" 12 ", true, " 12 "},
        {"-.5", true, "-.5"},
        {"-", true, "-"},
        {".", true, "."},
        {"", true, "0"},
        {"   ", true, "0"},
        {"1.2.3", false, "1.2.3"},
        {"3-", false, "3-"},
        {"1+", false, "1+"},
        {"+-1", false, "+-1"},
        {"1,000", false, "1,000"},
        {"12a", false, "12a"},
        {"1 2", false, "1 2"},
        {"1e5", false, "1e5"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        std::string text = c.text;
        EXPECT_EQ(IsNumberText(text), c.expected);
        EXPECT_EQ(text, c.textAfter);
    }
}

TEST(NumberFunctionsTest, TextToNumberReadsNumberTextElseZero)
{
    struct Case {
        const char* text;
        long double expected;
    };
    // Text that is not a number gives 0. So does "-0", and as a positive zero, since the sign bit
    // is checked below.
    const Case cases[] = {
        {"12.5", 12.5L},   {" -3 ", -3},  {"+7", 7},   {"0.1", 0.1L}, {"5.", 5},
        {"-.5", -0.5L},    {"", 0},       {"  ", 0},   {"abc", 0},    {"1,000", 0},
        {"12a", 0},        {"-", 0},      {"+", 0},    {".", 0},      {"-.", 0},
        {"-0", 0},         {"123456789012.6", 123456789012.6L},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const long double result = TextToNumber(c.text);
        EXPECT_EQ(result, c.expected);
        EXPECT_EQ(std::signbit(result), std::signbit(c.expected));
    }
}

TEST(NumberFunctionsTest, TrimmedTextCutsOnlySpaces)
{
    // Only the space character is trimmed: a tab at either end stays.
    const std::pair<std::string, std::string> cases[] = {
        {"  a b  ", "a b"}, {"", ""}, {"   ", ""}, {"\tx\t", "\tx\t"},
        {" " + To + Gong + " ", To + Gong},
    };
    for (const auto& [text, expected] : cases)
        EXPECT_EQ(TrimmedText(text), expected) << '"' << text << '"';
}

TEST(NumberFunctionsTest, PadLeftToGivesExactWidth)
{
    struct Case {
        std::string text;
        int width;
        std::string expected;
    };
    // The text is trimmed first and then right-aligned, so "  42  " becomes "    42". A longer
    // text keeps its first width bytes. If the last byte kept would be the lead byte of a two-byte
    // character, that character is dropped and a space fills its place at the end. A width of zero
    // or less gives an empty text.
    const Case cases[] = {
        {"7", 6, "     7"},
        {"1234567", 6, "123456"},
        {"123456", 6, "123456"},
        {"  42  ", 6, "    42"},
        {"", 3, "   "},
        {"7", 0, ""},
        {"7", -1, ""},
        // The cut never splits a two-byte character.
        {"AB" + Ga, 3, "AB "},
        {"AB" + Ga, 4, "AB" + Ga},
        {Ga + Ga, 3, Ga + " "},
    };
    for (const Case& c : cases)
        EXPECT_EQ(PadLeftTo(c.text, c.width), c.expected) << '"' << c.text << "\" in " << c.width;
}

TEST(NumberFunctionsTest, ContainsTextMatchesWholeCharacters)
{
    struct Case {
        std::string part;
        std::string text;
        bool expected;
    };
    // The text is stepped through one character at a time, so a match must begin on a character
    // boundary. An empty part is always found, and a part longer than the text never is.
    const Case cases[] = {
        {"BC", "ABCD", true},
        {"CB", "ABCD", false},
        {"ABCDE", "ABCD", false},
        {"", "ABCD", true},
        {To + Gong, "x" + To + Gong + "y", true},
        // "A" is the trail byte of 갂, not a letter of the text.
        {"A", GakA, false},
        {"A", GakA + "A", true},
        // The lead byte of 가 alone is not a character of 가.
        {"\xB0", Ga, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ContainsText(c.part, c.text), c.expected)
            << '"' << c.part << "\" in \"" << c.text << '"';
}

TEST(NumberFunctionsTest, ReplaceTextScansLeftToRightWithoutOverlap)
{
    struct Case {
        std::string text;
        std::string oldText;
        std::string newText;
        std::string expected;
    };
    // Scanning resumes after each inserted text. So "aaa" gives "ba", not "bb", and a new text
    // that contains the old one does not loop. An empty old text leaves the text unchanged. A
    // trail byte equal to the old text is not replaced.
    const Case cases[] = {
        {"C:\\\\DATA\\\\BID.DBF", "\\\\", "\\", "C:\\DATA\\BID.DBF"},
        {"aaa", "aa", "b", "ba"},
        {"abab", "ab", "abab", "abababab"},
        {"abc", "x", "y", "abc"},
        {"abc", "b", "b", "abc"},
        {"abc", "", "y", "abc"},
        {"abc", "abc", "", ""},
        {GakA + "A", "A", "B", GakA + "B"},
        {To + " " + Gong, " ", "", To + Gong},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ReplaceText(c.text, c.oldText, c.newText), c.expected)
            << '"' << c.text << "\": \"" << c.oldText << "\" by \"" << c.newText << '"';
}

TEST(NumberFunctionsTest, RemoveBlanksDeletesEverySpace)
{
    // Every space is removed, including those between two-byte characters; tabs are kept.
    EXPECT_EQ(RemoveBlanks(" " + To + " " + Gong + "  " + Ga + " "), To + Gong + Ga);
    EXPECT_EQ(RemoveBlanks("a\tb"), "a\tb");
    EXPECT_EQ(RemoveBlanks("   "), "");
}

TEST(NumberFunctionsTest, CopyFileToReplacesTargetWithExactBytes)
{
    TempDir dir;
    // The source mixes a NUL, control bytes and CP949 text. Any text-mode or C-string handling of
    // the copy would change these bytes.
    const std::string bytes = std::string("\x03\x7e\x0c\x1b\x00\x0d", 6) + To + Gong + "\x1a";
    WriteFileBytes(dir.file("BID.DBF"), bytes);
    std::filesystem::create_directory(dir.file("A"));

    ASSERT_TRUE(CopyFileTo(dir.file("BID.DBF"), dir.file("A/BID.DBF")));
    EXPECT_EQ(ReadFileBytes(dir.file("A/BID.DBF")), bytes);

    // A longer old target leaves no tail behind.
    WriteFileBytes(dir.file("A/BID.MEM"), std::string(100000, 'x'));
    WriteFileBytes(dir.file("BID.MEM"), "short");
    ASSERT_TRUE(CopyFileTo(dir.file("BID.MEM"), dir.file("A/BID.MEM")));
    EXPECT_EQ(ReadFileBytes(dir.file("A/BID.MEM")), "short");

    // No temporary or backup file is left in either directory after the two copies.
    EXPECT_EQ(NamesIn(dir.path()), (std::set<std::string>{"A", "BID.DBF", "BID.MEM"}));
    EXPECT_EQ(NamesIn(dir.file("A")), (std::set<std::string>{"BID.DBF", "BID.MEM"}));
}

TEST(NumberFunctionsTest, CopyFileToRefusesWithoutTouchingAnything)
{
    struct Case {
        const char* source;
        const char* target;
    };
    const Case cases[] = {
        {"BID.DBF", "BID.DBF"},         // same name
        {"NONE.DBF", "OLD.DBF"},        // source missing
        {"SUB", "OLD.DBF"},             // source is a directory
        {"BID.DBF", "MISSING/BID.DBF"}, // target directory missing
        {"BID.DBF", "SUB"},             // target is a directory
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.source << " to " << c.target);
        // Each case gets a fresh directory, so an effect of one case cannot carry into the next.
        TempDir dir;
        WriteFileBytes(dir.file("BID.DBF"), "new");
        WriteFileBytes(dir.file("OLD.DBF"), "old");
        std::filesystem::create_directory(dir.file("SUB"));

        EXPECT_FALSE(CopyFileTo(dir.file(c.source), dir.file(c.target)));
        // Whatever the refusal, every name, every content and the empty SUB directory stay as they
        // were.
        EXPECT_EQ(NamesIn(dir.path()), (std::set<std::string>{"BID.DBF", "OLD.DBF", "SUB"}));
        EXPECT_EQ(ReadFileBytes(dir.file("BID.DBF")), "new");
        EXPECT_EQ(ReadFileBytes(dir.file("OLD.DBF")), "old");
        EXPECT_TRUE(std::filesystem::is_empty(dir.file("SUB")));
    }
}

TEST(NumberFunctionsTest, CopyFileToFailedWriteKeepsOldTarget)
{
    TempDir dir;
    WriteFileBytes(dir.file("BID.DBF"), std::string(300000, 'n'));
    WriteFileBytes(dir.file("OLD.DBF"), "old");

    // A file size limit makes write() fail past 64 KiB the way a full disk does.
    rlimit saved {};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
    // A soft limit cannot be raised above the hard limit. If the hard limit is already under 64
    // KiB, the test's setting would not apply, so it skips.
    if (saved.rlim_max != RLIM_INFINITY && saved.rlim_max < 64 * 1024)
        GTEST_SKIP() << "file size limit already below the test's";
    // By default SIGXFSZ ends the process when a write passes the size limit. Ignoring it makes
    // the write fail with an error that CopyFileTo can see.
    const auto previousHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit limited = saved;
    limited.rlim_cur = 64 * 1024;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &limited), 0);
    const bool copied = CopyFileTo(dir.file("BID.DBF"), dir.file("OLD.DBF"));
    // The limit and the handler are restored right after the copy, before any check, so the rest
    // of the test run writes normally.
    setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, previousHandler);

    EXPECT_FALSE(copied);
    // The 300000-byte source cannot pass the 64 KiB limit. The old target must still hold "old",
    // and no partly written file may remain.
    EXPECT_EQ(ReadFileBytes(dir.file("OLD.DBF")), "old");
    EXPECT_EQ(NamesIn(dir.path()), (std::set<std::string>{"BID.DBF", "OLD.DBF"}));
}

TEST(NumberFunctionsTest, DeleteMatchingDeletesMatchingFilesOnly)
{
    const std::set<std::string> files{"BID.DBF", "BID.MEM", "BidRpt1.DBF", "BidRpt2.DBF",
                                      ".BidRpt9.DBF"};
    std::set<std::string> all = files;
    all.insert("BidRpt.DIR");
    struct Case {
        const char* pattern;
        bool expected;
        std::set<std::string> left;
    };
    // A leading-dot name is never deleted, even when the pattern names it exactly, and directories
    // are skipped. Such a match still returns true. The result is false only when nothing matches
    // or the directory does not exist.
    const Case cases[] = {
        {"BidRpt*.DBF", true, {"BID.DBF", "BID.MEM", ".BidRpt9.DBF", "BidRpt.DIR"}},
        {"BID.???", true, {"BidRpt1.DBF", "BidRpt2.DBF", ".BidRpt9.DBF", "BidRpt.DIR"}},
        {"*", true, {".BidRpt9.DBF", "BidRpt.DIR"}},
        // Matched, but only a hidden name or a directory: nothing to delete, nothing failed.
        {".BidRpt9.DBF", true, all},
        {"BidRpt.DIR", true, all},
        {"*.XYZ", false, all},
        {"MISSING/*", false, all},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pattern);
        TempDir dir;
        for (const std::string& name : files)
            WriteFileBytes(dir.file(name), "x");
        std::filesystem::create_directory(dir.file("BidRpt.DIR"));

        EXPECT_EQ(DeleteMatching(dir.file(c.pattern)), c.expected);
        EXPECT_EQ(NamesIn(dir.path()), c.left);
    }
}

TEST(NumberFunctionsTest, DeleteMatchingLinkIsDeletedNotWhatItNames)
{
    TempDir dir;
    WriteFileBytes(dir.file("BID.DBF"), "x");
    std::filesystem::create_directory(dir.file("SUB"));
    std::filesystem::create_directory(dir.file("LINKS"));
    // One link names a file and the other a directory. Only the file link is removed; the
    // directory link stays, and neither target changes.
    std::filesystem::create_symlink(dir.file("BID.DBF"), dir.file("LINKS/FILE"));
    std::filesystem::create_directory_symlink(dir.file("SUB"), dir.file("LINKS/DIR"));

    EXPECT_TRUE(DeleteMatching(dir.file("LINKS/*")));
    EXPECT_EQ(ReadFileBytes(dir.file("BID.DBF")), "x");
    EXPECT_TRUE(std::filesystem::is_directory(dir.file("SUB")));
    EXPECT_TRUE(std::filesystem::is_symlink(dir.file("LINKS/DIR")));
    EXPECT_FALSE(std::filesystem::exists(std::filesystem::symlink_status(dir.file("LINKS/FILE"))));
}

TEST(NumberFunctionsTest, DeleteMatchingReportsFileThatCannotBeDeleted)
{
    // The kernel refuses to unlink files of /proc, even for root, so this fails everywhere
    // without deleting anything.
    EXPECT_FALSE(DeleteMatching("/proc/self/stat*"));
}
