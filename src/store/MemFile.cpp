#include "store/MemFile.h"

#include "store/Cp949.h"
#include "store/MessageSink.h"
#include "store/SaveFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <bit>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>

namespace store {
namespace {

constexpr std::size_t kHeaderSize = 32;
constexpr std::size_t kNameSize = 11;
constexpr std::size_t kTypeOffset = 11;
constexpr std::size_t kLengthOffset = 16; // C: 16-bit LE length; N: width, decimals
constexpr std::size_t kNumberSize = 8;
constexpr unsigned char kHighBit = 0x80;
constexpr unsigned char kEofMark = 0x1A;

// ---------------------------------------------------------------------------------------------
// Reading

class InFile {
public:
    // Only a regular file is read. O_NONBLOCK: a FIFO under the file's name must not wait for a
    // writer; it is refused like a directory or a device.
    explicit InFile(const std::string& path)
    {
        const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
        if (fd < 0)
            return;
        struct stat info = {};
        if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
            ::close(fd);
            errno = EINVAL;
            m_notRegular = true;
            return;
        }
        ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
        m_file = ::fdopen(fd, "rb");
        if (!m_file)
            ::close(fd);
    }
    ~InFile()
    {
        if (m_file)
            std::fclose(m_file);
    }
    InFile(const InFile&) = delete;
    InFile& operator=(const InFile&) = delete;

    explicit operator bool() const { return m_file != nullptr; }

    // Reads up to `size` bytes; fewer only at the end of the file or on a read error.
    std::size_t Read(char* buf, std::size_t size)
    {
        const std::size_t got = std::fread(buf, 1, size, m_file);
        m_offset += got;
        if (got < size && std::ferror(m_file))
            m_readError = errno;
        return got;
    }

    std::uint64_t offset() const { return m_offset; }
    int readError() const { return m_readError; }
    bool notRegular() const { return m_notRegular; }

private:
    std::FILE* m_file = nullptr;
    bool m_notRegular = false;
    std::uint64_t m_offset = 0;
    int m_readError = 0;
};

std::string Hex(unsigned char byte)
{
    char buf[8];
    std::snprintf(buf, sizeof buf, "0x%02X", byte);
    return buf;
}

// General format: the shortest text that gives the value back at 15 significant digits, no
// grouping; whole numbers with every digit, the exponent form only for tiny fractions. Independent of the C locale, which a Qt
// program sets from the environment.
std::string FormatNumber(double value)
{
    if (value == 0)
        return "0"; // also for -0
    char buf[400];
    // A whole number (every amount) is written with all its digits: readers of CMN_IPMT expect
    // plain digits, never "1e+15".
    if (std::isfinite(value) && value == std::trunc(value)) {
        const auto whole = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::fixed, 0);
        return std::string(buf, whole.ptr);
    }
    const auto result = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::general, 15);
    return std::string(buf, result.ptr);
}

double DecodeDouble(const char* bytes)
{
    std::uint64_t bits = 0;
    for (std::size_t i = kNumberSize; i-- > 0;)
        bits = (bits << 8) | static_cast<unsigned char>(bytes[i]);
    return std::bit_cast<double>(bits);
}

enum class Step { Var, End, Damaged };

// Reads the variable that starts at the current position of `in`. Strict reading reports every
// departure from the layout as damage; tolerant reading takes an 11-byte name without NUL as it
// stands and steps over logical (1 byte) and date (8 bytes) values, whose sizes the layout fixes.
// What neither can read past (a short header, an unknown type, a value cut off) ends the file.
Step ReadVar(InFile& in, bool strict, MemVar& var, std::string& fault)
{
    const std::uint64_t start = in.offset();
    char header[kHeaderSize];
    const std::size_t got = in.Read(header, kHeaderSize);
    if (in.readError()) {
        fault = std::string("read error at offset ") + std::to_string(start) + ": " +
                std::strerror(in.readError());
        return Step::Damaged;
    }
    if (got == 0)
        return Step::End;
    if (got < kHeaderSize) {
        if (got == 1 && static_cast<unsigned char>(header[0]) == kEofMark)
            return Step::End;
        fault = "variable header at offset " + std::to_string(start) + " is cut short (" +
                std::to_string(got) + " of 32 bytes)";
        return Step::Damaged;
    }

    const char* nul = static_cast<const char*>(std::memchr(header, '\0', kNameSize));
    if (!nul && strict) {
        fault = "variable name at offset " + std::to_string(start) + " has no NUL within 11 bytes";
        return Step::Damaged;
    }
    var.name.assign(header, nul ? static_cast<std::size_t>(nul - header) : kNameSize);

    const auto typeByte = static_cast<unsigned char>(header[kTypeOffset]);
    const auto type = static_cast<char>(typeByte & ~kHighBit);
    var.type = type;
    std::size_t valueSize = 0;
    switch (type) {
    case 'C':
        valueSize = static_cast<unsigned char>(header[kLengthOffset]) |
                    static_cast<std::size_t>(static_cast<unsigned char>(header[kLengthOffset + 1]))
                        << 8;
        break;
    case 'N':
    case 'D': // a date is a double, the day number
        valueSize = kNumberSize;
        break;
    case 'L':
        valueSize = 1;
        break;
    default:
        break;
    }
    if (valueSize == 0 && type != 'C') {
        fault = "variable " + var.name + " at offset " + std::to_string(start) +
                " has unknown type byte " + Hex(typeByte);
        return Step::Damaged;
    }
    if (strict && type != 'C' && type != 'N') {
        fault = "variable " + var.name + " at offset " + std::to_string(start) +
                " has type byte " + Hex(typeByte) + ", which this system does not read";
        return Step::Damaged;
    }

    std::string value(valueSize, '\0');
    const std::size_t valueGot = in.Read(value.data(), valueSize);
    if (in.readError()) {
        fault = std::string("read error at offset ") + std::to_string(in.offset()) + ": " +
                std::strerror(in.readError());
        return Step::Damaged;
    }
    if (valueGot < valueSize) {
        fault = std::string(1, type) + " value of variable " + var.name + " (" +
                std::to_string(valueSize) + " bytes at offset " +
                std::to_string(start + kHeaderSize) + ") runs past the end of the file";
        return Step::Damaged;
    }

    if (type == 'C')
        var.value.assign(value.c_str()); // up to the first NUL
    else if (type == 'N')
        var.value = FormatNumber(DecodeDouble(value.data()));
    else
        var.value.clear();
    return Step::Var;
}

bool EqualsIgnoreCase(const std::string& a, const std::string& b)
{
    if (a.size() != b.size())
        return false;
    auto upper = [](char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; };
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (upper(a[i]) != upper(b[i]))
            return false;
    }
    return true;
}

// All variables that can be read, in file order, up to the first damage.
std::vector<MemVar> ReadTolerant(const std::string& path)
{
    std::vector<MemVar> vars;
    InFile in(path);
    if (!in)
        return vars;
    MemVar var;
    std::string fault;
    while (ReadVar(in, false, var, fault) == Step::Var)
        vars.push_back(var);
    return vars;
}

// ---------------------------------------------------------------------------------------------
// Writing

// An N value as the dialogs and the calculation hand it over: decimal text, blanks around it
// allowed. Empty text is 0, so a number read as "" from a file that lacked it writes back as 0.
bool ParseNumber(const std::string& text, double& value)
{
    std::size_t begin = text.find_first_not_of(" \t");
    if (begin == std::string::npos) {
        value = 0;
        return true;
    }
    const std::size_t end = text.find_last_not_of(" \t") + 1;
    const char* first = text.data() + begin;
    const char* last = text.data() + end;
    if (*first == '+')
        ++first;
    const auto result = std::from_chars(first, last, value, std::chars_format::general);
    return result.ec == std::errc() && result.ptr == last && std::isfinite(value);
}

bool BuildContent(const MemValues& values, std::string& out, std::string* error)
{
    out.clear();
    for (std::size_t i = 0; i < kMemVarCount; ++i) {
        const MemVarDef& def = kMemVarNames[i];
        char header[kHeaderSize] = {};
        std::memcpy(header, def.name, std::strlen(def.name));
        header[kTypeOffset] = static_cast<char>(static_cast<unsigned char>(def.type) | kHighBit);
        if (def.type == 'C') {
            // A reader takes the text up to its first NUL; nothing after one could be read back.
            std::string_view text(values[i].c_str());
            text = cp949::CutToWidth(text, kMemMaxTextBytes);
            const std::size_t length = text.size() + 1;
            header[kLengthOffset] = static_cast<char>(length & 0xFF);
            header[kLengthOffset + 1] = static_cast<char>(length >> 8);
            out.append(header, kHeaderSize);
            out.append(text);
            out.push_back('\0');
        } else {
            double number = 0;
            if (!ParseNumber(values[i], number)) {
                if (error)
                    *error = std::string(def.name) + ": \"" + values[i] + "\" is not a number";
                return false;
            }
            const auto bits = std::bit_cast<std::uint64_t>(number);
            out.append(header, kHeaderSize); // width 0, decimals 0
            for (std::size_t b = 0; b < kNumberSize; ++b)
                out.push_back(static_cast<char>((bits >> (8 * b)) & 0xFF));
        }
    }
    return true;
}

} // namespace

std::string ReadMemVar(const std::string& path, const std::string& name)
{
    InFile in(path);
    if (!in)
        return {};
    MemVar var;
    std::string fault;
    while (ReadVar(in, false, var, fault) == Step::Var) {
        if (EqualsIgnoreCase(var.name, name))
            return var.value;
    }
    return {};
}

bool ReadMemFile(const std::string& path, std::vector<MemVar>& vars, std::string& error)
{
    vars.clear();
    InFile in(path);
    if (!in) {
        error = in.notRegular() ? "cannot read " + path + ": not a regular file"
                                : "cannot open " + path + ": " + std::strerror(errno);
        return false;
    }
    MemVar var;
    std::string fault;
    for (;;) {
        switch (ReadVar(in, true, var, fault)) {
        case Step::Var:
            vars.push_back(var);
            continue;
        case Step::End:
            return true;
        case Step::Damaged:
            error = path + " is damaged: " + fault;
            return false;
        }
    }
}

bool PrepareMemFile(SaveFile& file, const MemValues& values, std::string* error)
{
    std::string content;
    std::string localError;
    bool ok = BuildContent(values, content, &localError);
    if (ok) {
        // A file the strict reader finds damaged is never rewritten: the tolerant reader that gave
        // the values to keep has lost whatever follows the damage.
        struct stat info = {};
        std::vector<MemVar> vars;
        if (::stat(file.TargetPath().c_str(), &info) == 0 && !ReadMemFile(file.TargetPath(), vars, localError))
            ok = false;
    }
    if (ok) {
        ok = file.Open() && file.Write(content) && ::fsync(file.Handle()) == 0;
        if (!ok)
            localError = file.Error().empty() ? file.TargetPath() + ": " + std::strerror(errno) : file.Error();
    }
    if (!ok) {
        file.Discard();
        if (error)
            *error = localError;
    }
    return ok;
}

bool WriteMemFile(const std::string& path, const MemValues& values, std::string* error)
{
    SaveFile file(path);
    if (!PrepareMemFile(file, values, error))
        return false;
    if (!file.Commit()) {
        if (error)
            *error = file.Error();
        return false;
    }
    return true;
}

void ReportMemFileNotSaved(const std::string& path, const std::string& cause)
{
    std::string text = "정보 화일(" + path + "를 저장할 수 없습니다.";
    if (cause.find("damaged") != std::string::npos)
        text += "\r" + cause;
    ReportMessage(text, kCaptionError, MessageIcon::Error);
}

bool SaveMemFile(const std::string& path, const MemValues& values)
{
    std::string error;
    if (WriteMemFile(path, values, &error))
        return true;
    ReportMemFileNotSaved(path, error);
    return false;
}

MemValues MemValuesForRewrite(const std::string& path)
{
    const std::vector<MemVar> vars = ReadTolerant(path);
    auto read = [&vars](MemVarIndex index) -> std::string {
        const std::string name = kMemVarNames[index].name;
        for (const MemVar& var : vars)
            if (EqualsIgnoreCase(var.name, name))
                return var.value;
        return {};
    };
    MemValues values;
    for (MemVarIndex index : {CMN_AUTH, CMN_CDNO, CMN_COMP, CMN_CONA, CMN_DESC, CMN_IPMT, CMN_MTNO,
                              CMN_NAME, CMN_TEL, CMN_TYPE})
        values[index] = read(index);
    for (MemVarIndex index : {CMN_MAXD, CMN_MRG, CMN_PRT, CMN_TOP})
        values[index] = "0";
    values[CMN_WRIT].clear();
    return values;
}

} // namespace store
