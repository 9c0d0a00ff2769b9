#pragma once

#include <array>
#include <cstddef>
#include <string>
#include <vector>

// BID.MEM, the project memory file: named memory variables in the xBase memory-variable layout,
// one after the other with no file header and no count. Each variable is a 32-byte header
//   0..10  name, ASCII, NUL-terminated within the 11 bytes
//   11     type letter with the high bit set: 0xC3 "C" (text), 0xCE "N" (number)
//   12..15 reserved (zero)
//   16..17 C: value length including its NUL, 16-bit little-endian; N: width, decimals
//   18..31 reserved (zero)
// followed by the value: C the CP949 text and one NUL, N an IEEE 754 double, little-endian.
// The authority's files may hold other variables, any order, and one 0x1A after the last value.
namespace store {

class SaveFile;

inline constexpr const char* kMemFileName = "BID.MEM";

inline constexpr std::size_t kMemVarCount = 15;

// Positions of the project variables in the value array of WriteMemFile: the order in which they
// are written.
enum MemVarIndex : std::size_t {
    CMN_AUTH, // ordering body (수요기관)
    CMN_CDNO, // code number (코드번호)
    CMN_COMP, // company name (회사명)
    CMN_CONA, // representative (대표자)
    CMN_DESC, // project name (공사명)
    CMN_IPMT, // total bid amount (입찰총액), N
    CMN_MAXD, // N, unused: written as 0
    CMN_MRG,  // N, unused: written as 0
    CMN_MTNO, // management number (관리번호)
    CMN_NAME, // person in charge (담당자)
    CMN_PRT,  // N, unused: written as 0
    CMN_TEL,  // contact telephone (연락처)
    CMN_TOP,  // N, unused: written as 0
    CMN_TYPE, // project type: "1" single work, "2" compound works
    CMN_WRIT, // unused: written empty
};

struct MemVarDef {
    const char* name;
    char type; // 'C' or 'N'
};

inline constexpr std::array<MemVarDef, kMemVarCount> kMemVarNames = {{
    {"CMN_AUTH", 'C'}, {"CMN_CDNO", 'C'}, {"CMN_COMP", 'C'}, {"CMN_CONA", 'C'},
    {"CMN_DESC", 'C'}, {"CMN_IPMT", 'N'}, {"CMN_MAXD", 'N'}, {"CMN_MRG", 'N'},
    {"CMN_MTNO", 'C'}, {"CMN_NAME", 'C'}, {"CMN_PRT", 'N'},  {"CMN_TEL", 'C'},
    {"CMN_TOP", 'N'},  {"CMN_TYPE", 'C'}, {"CMN_WRIT", 'C'},
}};

using MemValues = std::array<std::string, kMemVarCount>;

// The longest C value written, in bytes without its NUL; longer texts are cut at a character
// boundary.
inline constexpr std::size_t kMemMaxTextBytes = 1000;

struct MemVar {
    std::string name; // as stored, up to its NUL
    char type = 'C';  // 'C' or 'N'
    std::string value;
};

// The value of variable `name` (letter case ignored): a C value as its CP949 bytes up to the first
// NUL, an N value as general-format text (at most 15 significant digits, no grouping: "125000000",
// "0", "0.5"). A missing variable, a missing file or a value that cannot be read gives "".
std::string ReadMemVar(const std::string& path, const std::string& name);

// Every variable of the file in file order, values as ReadMemVar gives them. A damaged file
// (short header other than one trailing 0x1A, name without NUL, unknown type, value past the end
// of the file) or one that cannot be read gives false and an error naming the file and the fault;
// `vars` then holds the variables before the fault.
bool ReadMemFile(const std::string& path, std::vector<MemVar>& vars, std::string& error);

// Writes the fifteen project variables in the order of kMemVarNames. The file is replaced as a
// whole through a SaveFile (temporary file in the same directory, flushed, renamed over the old
// file, which keeps its permission bits). A read-only existing file is not replaced, and neither is
// one that ReadMemFile finds damaged (the error then contains "is damaged" and the fault). An N
// value is decimal text ("" counts as 0); text that is not a finite number is refused. On failure
// nothing is changed and *error says why.
bool WriteMemFile(const std::string& path, const MemValues& values, std::string* error = nullptr);

// The first half of WriteMemFile: the checks, and the whole content written to `file`'s temporary
// file and flushed to disk. `file` (made on the path of BID.MEM) then puts it in place with
// Commit(), or drops it when destroyed. Lets a caller prepare BID.MEM before it changes BID.DBF.
bool PrepareMemFile(SaveFile& file, const MemValues& values, std::string* error = nullptr);

// The system's message "정보 화일(<path>를 저장할 수 없습니다." through ReportMessage with the caption
// "오류" and the error icon; when the cause is a damaged file, the damage on a second line.
void ReportMemFileNotSaved(const std::string& path, const std::string& cause);

// WriteMemFile, and on failure ReportMemFileNotSaved.
bool SaveMemFile(const std::string& path, const MemValues& values);

// The values for rewriting the file at `path`: the dialog variables, CMN_TYPE and CMN_IPMT as read,
// CMN_MAXD, CMN_MRG, CMN_PRT and CMN_TOP "0", CMN_WRIT empty. Callers set CMN_IPMT (and the dialog
// values) before writing.
MemValues MemValuesForRewrite(const std::string& path);

} // namespace store
