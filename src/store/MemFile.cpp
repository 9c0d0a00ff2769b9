#include "store/MemFile.h"

#include "store/Cp949.h"
#include "store/MessageSink.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <bit>
#include <cerrno>
#include <charconv>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <random>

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
    explicit InFile(const std::string& path) : m_file(std::fopen(path.c_str(), "rbe")) {}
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

private:
    std::FILE* m_file;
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

class Fd {
public:
    explicit Fd(int fd = -1) : m_fd(fd) {}
    ~Fd()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;

    int get() const { return m_fd; }
    int release()
    {
        const int fd = m_fd;
        m_fd = -1;
        return fd;
    }

private:
    int m_fd;
};

// Removes the temporary file unless it was renamed into place.
class TempFileGuard {
public:
    explicit TempFileGuard(std::string path) : m_path(std::move(path)) {}
    ~TempFileGuard()
    {
        if (!m_path.empty())
            ::unlink(m_path.c_str());
    }
    TempFileGuard(const TempFileGuard&) = delete;
    TempFileGuard& operator=(const TempFileGuard&) = delete;
    void dismiss() { m_path.clear(); }

private:
    std::string m_path;
};

std::string SysError(const std::string& what, const std::string& path, int err)
{
    return what + " " + path + ": " + std::strerror(err);
}

std::string RandomSuffix()
{
    thread_local std::mt19937_64 engine(
        std::random_device{}() ^
        static_cast<std::uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count()) ^
        static_cast<std::uint64_t>(::getpid()));
    static constexpr char kChars[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    std::string suffix(8, ' ');
    for (char& c : suffix)
        c = kChars[engine() % (sizeof kChars - 1)];
    return suffix;
}

bool WriteAll(int fd, const std::string& content)
{
    const char* p = content.data();
    std::size_t left = content.size();
    while (left > 0) {
        const ssize_t n = ::write(fd, p, left);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        p += n;
        left -= static_cast<std::size_t>(n);
    }
    return true;
}

// Replaces `path` by `content` so that the file is at every moment either the old or the new one:
// a full disk or a crash mid-write must not cost the project information.
bool ReplaceFile(const std::string& path, const std::string& content, std::string& error)
{
    namespace fs = std::filesystem;
    fs::path target(path);
    std::error_code ec;
    if (fs::is_symlink(target, ec)) {
        // The link stays; the file it points to is replaced.
        fs::path resolved = fs::canonical(target, ec);
        if (!ec)
            target = resolved;
    }

    struct stat old = {};
    const bool exists = ::stat(target.c_str(), &old) == 0;
    if (!exists && errno != ENOENT) {
        error = SysError("cannot examine", path, errno);
        return false;
    }
    if (exists) {
        if (!S_ISREG(old.st_mode)) {
            error = "cannot replace " + path + ": not a regular file";
            return false;
        }
        // The mode bits, not access(): a process running as root may write anything, and the
        // user's read-only mark must still protect the file.
        if ((old.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0) {
            error = "cannot replace " + path + ": the file is read-only";
            return false;
        }
    }

    const fs::path dir = target.has_parent_path() ? target.parent_path() : fs::path(".");
    const std::string base = target.filename().string();
    std::string tempPath;
    int raw = -1;
    for (int attempt = 0; attempt < 100; ++attempt) {
        tempPath = (dir / ("." + base + "." + RandomSuffix())).string();
        // 0666 lets the umask decide the mode of a new file, as for any file the user creates.
        raw = ::open(tempPath.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (raw >= 0 || errno != EEXIST)
            break;
    }
    if (raw < 0) {
        error = SysError("cannot create a temporary file for", path, errno);
        return false;
    }
    Fd fd(raw);
    TempFileGuard guard(tempPath);

    if (exists) {
        if (::fchmod(fd.get(), old.st_mode & 07777) != 0) {
            error = SysError("cannot set the permissions of the new", path, errno);
            return false;
        }
        // Keeps the owner when an administrator saves a user's project; refused (and not needed)
        // for an ordinary user.
        [[maybe_unused]] const int ignored = ::fchown(fd.get(), old.st_uid, old.st_gid);
    }
    if (!WriteAll(fd.get(), content)) {
        error = SysError("cannot write", path, errno);
        return false;
    }
    if (::fsync(fd.get()) != 0) {
        error = SysError("cannot flush", path, errno);
        return false;
    }
    if (::close(fd.release()) != 0) {
        error = SysError("cannot write", path, errno);
        return false;
    }
    if (::rename(tempPath.c_str(), target.c_str()) != 0) {
        error = SysError("cannot replace", path, errno);
        return false;
    }
    guard.dismiss();

    // The rename itself becomes durable with the directory; the file is already complete either
    // way, so a failure here is not one of the save.
    Fd dirFd(::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (dirFd.get() >= 0)
        ::fsync(dirFd.get());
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
        error = SysError("cannot open", path, errno);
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

bool WriteMemFile(const std::string& path, const MemValues& values, std::string* error)
{
    std::string content;
    std::string localError;
    if (!BuildContent(values, content, &localError) || !ReplaceFile(path, content, localError)) {
        if (error)
            *error = localError;
        return false;
    }
    return true;
}

bool SaveMemFile(const std::string& path, const MemValues& values)
{
    if (WriteMemFile(path, values))
        return true;
    ReportMessage("정보 화일(" + path + "를 저장할 수 없습니다.", kCaptionError, MessageIcon::Error);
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
