#include "store/DbfFile.h"

#include "store/DecimalText.h"
#include "store/FilePath.h"
#include "store/SaveFile.h"
#include "store/StoreError.h"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace store {
namespace {

// Header layout (dBASE III): 0 version, 1-3 last update (year - 1900, month, day), 4-7 record
// count, 8-9 header length, 10-11 record length, 28 table flags, 29 code page mark; then one
// 32-byte descriptor per field (0-10 name with NUL padding, 11 type, 16 width, 17 decimals) and
// the 0x0D terminator.
constexpr int kHeaderSize = 32;
constexpr int kDescriptorSize = 32;
constexpr char kTerminator = 0x0D;
constexpr char kEndMark = 0x1A;
constexpr std::uint8_t kVersion = 0x03;
constexpr std::uint8_t kCodePageKorean = 0x79;
// Changed records are written out once they add up to this many bytes and fill at least half of
// the span they lie in: a pass in record order writes every few megabytes, while the changes of a
// pass over a table stored in another order gather until they can be written in few calls.
constexpr std::size_t kFlushBytes = 4u << 20;

std::uint16_t Read16(const char* p)
{
    return static_cast<std::uint16_t>(static_cast<unsigned char>(p[0]) | (static_cast<unsigned char>(p[1]) << 8));
}

std::uint32_t Read32(const char* p)
{
    return static_cast<std::uint32_t>(static_cast<unsigned char>(p[0])) |
           (static_cast<std::uint32_t>(static_cast<unsigned char>(p[1])) << 8) |
           (static_cast<std::uint32_t>(static_cast<unsigned char>(p[2])) << 16) |
           (static_cast<std::uint32_t>(static_cast<unsigned char>(p[3])) << 24);
}

void Write16(char* p, std::uint32_t v)
{
    p[0] = static_cast<char>(v & 0xFF);
    p[1] = static_cast<char>((v >> 8) & 0xFF);
}

void Write32(char* p, std::uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        p[i] = static_cast<char>((v >> (8 * i)) & 0xFF);
}

void StampToday(char* header)
{
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    header[1] = static_cast<char>(local.tm_year); // years since 1900
    header[2] = static_cast<char>(local.tm_mon + 1);
    header[3] = static_cast<char>(local.tm_mday);
}

// The reason of a failed file operation in the program's language (the C library's texts are
// English whatever the locale).
std::string SystemError(int err)
{
    switch (err) {
    case EACCES:
    case EPERM:
        return "접근 권한이 없습니다";
    case ENOENT:
        return "파일이 없습니다";
    case EROFS:
        return "읽기 전용 장치입니다";
    case ENOSPC:
        return "디스크 공간이 부족합니다";
    case EISDIR:
        return "디렉토리입니다";
    case EMFILE:
    case ENFILE:
        return "열린 파일이 너무 많습니다";
    case EIO:
        return "입출력 오류입니다";
    default:
        return "시스템 오류 " + std::to_string(err);
    }
}

bool LockWhole(int fd, bool exclusive)
{
    struct flock lock {};
    lock.l_type = exclusive ? F_WRLCK : F_RDLCK;
    lock.l_whence = SEEK_SET;
    lock.l_start = 0;
    lock.l_len = 0;
    return fcntl(fd, F_OFD_SETLK, &lock) == 0;
}

bool WriteFully(int fd, const char* data, std::size_t size, off_t offset)
{
    while (size > 0) {
        const ssize_t n = pwrite(fd, data, size, offset);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        if (n == 0) {
            errno = ENOSPC;
            return false;
        }
        data += n;
        size -= static_cast<std::size_t>(n);
        offset += n;
    }
    return true;
}

// Reads exactly `size` bytes at `offset`. False on a read error or when the file ends first.
bool ReadFully(int fd, char* data, std::size_t size, off_t offset)
{
    while (size > 0) {
        const ssize_t n = pread(fd, data, size, offset);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            if (n == 0)
                errno = 0;
            return false;
        }
        data += n;
        size -= static_cast<std::size_t>(n);
        offset += n;
    }
    return true;
}

// The file a path names, a symbolic link resolved once: every later write, in place or by
// replacing the whole file, goes to the link's target and the link stays as it is.
std::string ResolveLink(const std::string& path)
{
    std::error_code ec;
    if (!std::filesystem::is_symlink(path, ec))
        return path;
    const std::filesystem::path resolved = std::filesystem::canonical(path, ec);
    return ec ? path : resolved.string();
}

bool ValidName(const std::string& name)
{
    if (name.empty() || name.size() > 10)
        return false;
    for (char c : name) {
        const bool ok = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_';
        if (!ok)
            return false;
    }
    return true;
}

bool ValidField(const DbfField& f, std::string& fault)
{
    switch (f.type) {
    case 'C':
        if (f.width < 1 || f.width > 254) {
            fault = "문자 필드 " + f.name + "의 길이(" + std::to_string(f.width) + ")가 올바르지 않습니다";
            return false;
        }
        return true;
    case 'N':
    case 'F':
        if (f.width < 1 || f.width > 20 || f.decimals < 0 || (f.decimals > 0 && f.decimals > f.width - 2)) {
            fault = "숫자 필드 " + f.name + "의 길이(" + std::to_string(f.width) + ")나 소수 자리(" +
                    std::to_string(f.decimals) + ")가 올바르지 않습니다";
            return false;
        }
        return true;
    case 'L':
        if (f.width != 1) {
            fault = "논리 필드 " + f.name + "의 길이가 1이 아닙니다";
            return false;
        }
        return true;
    case 'D':
        if (f.width != 8) {
            fault = "날짜 필드 " + f.name + "의 길이가 8이 아닙니다";
            return false;
        }
        return true;
    default:
        fault = "필드 " + f.name + "의 형식 '" + std::string(1, f.type) + "'은(는) 지원하지 않습니다";
        return false;
    }
}

// The image of the table closed last, kept for the next open. Start-up opens and closes the same
// table several times in a row; reading into memory already in use saves the kernel mapping and
// zeroing fresh pages for every open. The file is read again in full every time.
using Image = std::vector<char, UninitialisedAllocator<char>>;
Image& SpareImage()
{
    static Image spare;
    return spare;
}

// Memory for an image of `size` bytes: the spare one when it is about that large, else new.
Image TakeImage(std::size_t size)
{
    Image& spare = SpareImage();
    Image image;
    if (spare.capacity() >= size && spare.capacity() / 2 <= size)
        image.swap(spare);
    Image().swap(spare); // a spare of another size is not kept
    return image;
}

} // namespace

bool FormatNumericField(double value, int width, int decimals, std::string& out)
{
    if (!std::isfinite(value))
        return false;
    // Whole numbers, nearly every value written, are put together without building texts on the
    // heap: the digits, then the point and the zero decimals, right-aligned.
    if (std::fabs(value) < 1e15 && value == std::trunc(value)) {
        char digits[32];
        const long long whole = static_cast<long long>(value);
        const auto end = std::to_chars(digits, digits + sizeof digits, whole).ptr;
        const int length = static_cast<int>(end - digits) + (decimals > 0 ? decimals + 1 : 0);
        if (length > width)
            return false;
        out.assign(static_cast<std::size_t>(width - length), ' ');
        out.append(digits, end);
        if (decimals > 0) {
            out += '.';
            out.append(static_cast<std::size_t>(decimals), '0');
        }
        return true;
    }
    std::string text = FixedDecimal(value, decimals);
    if (static_cast<int>(text.size()) > width)
        return false;
    out.assign(static_cast<std::size_t>(width) - text.size(), ' ');
    out += text;
    return true;
}

bool ParseNumericField(std::string_view text, double& value)
{
    std::size_t begin = 0;
    std::size_t end = text.size();
    // Numbers stand right-aligned behind a run of blanks, skipped eight at a time.
    while (begin + 8 <= end && std::memcmp(text.data() + begin, "        ", 8) == 0)
        begin += 8;
    while (begin < end && text[begin] == ' ')
        ++begin;
    while (end > begin && (text[end - 1] == ' ' || text[end - 1] == '\0'))
        --end;
    if (begin == end) {
        value = 0;
        return true;
    }
    std::string_view t = text.substr(begin, end - begin);
    // One pass: the characters are checked (digits and at most one point after an optional sign)
    // while the digits are read. Up to 15 digits they read as an exact integer and one division by
    // an exact power of ten gives the correctly rounded value; longer texts go through from_chars.
    std::size_t i = t[0] == '-' || t[0] == '+' ? 1 : 0;
    std::uint64_t mantissa = 0;
    int count = 0;
    int fraction = 0;
    bool point = false;
    for (; i < t.size(); ++i) {
        const char c = t[i];
        if (c >= '0' && c <= '9') {
            if (count < 19)
                mantissa = mantissa * 10 + static_cast<std::uint64_t>(c - '0');
            ++count;
            fraction += point ? 1 : 0;
        } else if (c == '.' && !point) {
            point = true;
        } else {
            return false;
        }
    }
    if (count == 0)
        return false;
    if (count <= 15) {
        static const double kPowers[] = {1e0, 1e1, 1e2, 1e3, 1e4, 1e5, 1e6, 1e7, 1e8, 1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15};
        value = static_cast<double>(mantissa) / kPowers[fraction];
    } else {
        // from_chars reads "." as the point whatever the C library's locale says.
        const std::string_view digitsText = t.substr(t[0] == '-' || t[0] == '+' ? 1 : 0);
        const auto read = std::from_chars(digitsText.data(), digitsText.data() + digitsText.size(), value,
                                          std::chars_format::fixed);
        if (read.ec != std::errc() || read.ptr != digitsText.data() + digitsText.size())
            return false;
    }
    if (t[0] == '-')
        value = -value;
    return true;
}

DbfFile::~DbfFile()
{
    if (m_fd >= 0) {
        try {
            Flush();
        } catch (const StoreError&) {
            // The owner closes explicitly and sees the error there; a destructor cannot report it.
        }
        close(m_fd);
    }
    if (m_image.capacity() > SpareImage().capacity())
        SpareImage().swap(m_image);
}

std::unique_ptr<DbfFile> DbfFile::Open(const std::string& path, OpenMode mode, OpenFault& fault, std::string& error)
{
    fault = OpenFault::None;
    std::unique_ptr<DbfFile> file(new DbfFile);
    file->m_path = ResolveLink(path);
    file->m_mode = mode;
    // O_NONBLOCK: opening a FIFO or a device under the table's name must not wait for a writer; it
    // is refused below as not a regular file.
    const int flags = (mode == OpenMode::ReadOnly ? O_RDONLY : O_RDWR) | O_CLOEXEC | O_NONBLOCK;
    file->m_fd = open(file->m_path.c_str(), flags);
    if (file->m_fd < 0) {
        const int err = errno;
        fault = err == ENOENT ? OpenFault::Missing : OpenFault::Damaged;
        error = path + ": 파일을 열 수 없습니다 (" + SystemError(err) + ")";
        return nullptr;
    }
    struct stat st {};
    if (fstat(file->m_fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        fault = OpenFault::Damaged;
        error = path + ": 일반 파일이 아닙니다";
        return nullptr;
    }
    fcntl(file->m_fd, F_SETFL, fcntl(file->m_fd, F_GETFL) & ~O_NONBLOCK);
    // The user's read-only mark holds for every user: root could open the file for writing, but a
    // table marked read-only is only ever read.
    if (mode != OpenMode::ReadOnly && (st.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0) {
        fault = OpenFault::Damaged;
        error = path + ": 파일을 열 수 없습니다 (읽기 전용 파일입니다)";
        return nullptr;
    }
    if (!LockWhole(file->m_fd, mode == OpenMode::Exclusive)) {
        fault = OpenFault::Busy;
        error = path + ": 다른 사용자가 사용하고 있습니다.";
        return nullptr;
    }
    std::string faultText;
    if (!file->Load(static_cast<std::uint64_t>(st.st_size), faultText)) {
        fault = OpenFault::Damaged;
        error = path + ": 손상된 데이타 화일입니다 (" + faultText + ")";
        return nullptr;
    }
    return file;
}

bool DbfFile::Load(std::uint64_t size, std::string& error)
{
    // The header is read and checked against the file's size before anything else is read: a
    // damaged or foreign file is refused at once, however large it is.
    if (size < kHeaderSize + 1) {
        error = "파일 길이 " + std::to_string(size) + "바이트는 헤더보다 짧습니다";
        return false;
    }
    char head[kHeaderSize];
    if (!ReadFully(m_fd, head, kHeaderSize, 0)) {
        error = "헤더를 읽을 수 없습니다";
        return false;
    }
    const std::size_t headerLength = Read16(head + 8);
    if (headerLength < kHeaderSize + kDescriptorSize + 1 || headerLength > size) {
        error = "헤더 길이(" + std::to_string(headerLength) + ")가 올바르지 않습니다";
        return false;
    }
    m_image = TakeImage(static_cast<std::size_t>(size));
    m_image.resize(headerLength);
    if (!ReadFully(m_fd, m_image.data(), headerLength, 0)) {
        error = "헤더를 읽을 수 없습니다";
        return false;
    }
    if (!Parse(error))
        return false;

    // Exactly the counted records, then at most the 0x1A end mark. Bytes past them are records
    // another program appended without counting them (an interrupted append) or something that is
    // no table: either way the table is not ours to cut short, and it is refused as it is.
    const std::uint64_t length = static_cast<std::uint64_t>(m_recordLength);
    const std::uint64_t counted = headerLength + static_cast<std::uint64_t>(m_recordCount) * length;
    const std::uint64_t present = (size - headerLength) / length;
    if (counted > size) {
        error = "레코드 수(" + std::to_string(m_recordCount) + ")가 파일에 있는 레코드(" + std::to_string(present) +
                ")보다 많습니다";
        return false;
    }
    const std::uint64_t tail = size - counted;
    if (tail > 0) {
        char last = 0;
        const bool endMark = ReadFully(m_fd, &last, 1, static_cast<off_t>(size - 1)) && last == kEndMark;
        const std::uint64_t extra = endMark ? tail - 1 : tail;
        if (extra > 0) {
            if (extra % length == 0)
                error = "레코드 수(" + std::to_string(m_recordCount) + ")가 파일에 있는 레코드(" +
                        std::to_string(m_recordCount + extra / length) + ")와 맞지 않습니다";
            else
                error = "파일 길이(" + std::to_string(size) + "바이트)가 레코드 수(" + std::to_string(m_recordCount) +
                        ")와 레코드 길이(" + std::to_string(m_recordLength) + ")에 맞지 않습니다";
            return false;
        }
    }
    m_image.resize(static_cast<std::size_t>(counted));
    if (!ReadFully(m_fd, m_image.data() + headerLength, static_cast<std::size_t>(counted - headerLength),
                   static_cast<off_t>(headerLength))) {
        const int err = errno;
        error = "레코드를 읽을 수 없습니다" + (err != 0 ? " (" + SystemError(err) + ")" : std::string());
        return false;
    }
    m_deletedCount = 0;
    for (std::uint32_t r = 1; r <= m_recordCount; ++r) {
        const char flag = Record(r)[0];
        if (flag == '*')
            ++m_deletedCount;
        else if (flag != ' ') {
            error = "레코드 " + std::to_string(r) + "의 삭제 표시가 올바르지 않습니다";
            return false;
        }
    }
    m_dirtyBits.assign((static_cast<std::size_t>(m_recordCount) + 63) / 64, 0);
    return true;
}

bool DbfFile::Parse(std::string& error)
{
    const char* h = m_image.data();
    m_recordCount = Read32(h + 4);
    m_headerLength = Read16(h + 8);
    m_recordLength = Read16(h + 10);

    int offset = 1;
    std::size_t pos = kHeaderSize;
    bool terminated = false;
    while (pos < static_cast<std::size_t>(m_headerLength)) {
        if (h[pos] == kTerminator) {
            terminated = true;
            break;
        }
        if (pos + kDescriptorSize > static_cast<std::size_t>(m_headerLength)) {
            break;
        }
        const char* d = h + pos;
        const std::size_t nameLength = strnlen(d, 11);
        DbfField field;
        field.name = UpperAscii(std::string(d, nameLength));
        field.type = static_cast<char>(std::toupper(static_cast<unsigned char>(d[11])));
        field.width = static_cast<unsigned char>(d[16]);
        field.decimals = static_cast<unsigned char>(d[17]);
        field.offset = offset;
        const int number = static_cast<int>(m_fields.size()) + 1;
        if (nameLength == 11 || !ValidName(field.name)) {
            error = std::to_string(number) + "번째 필드의 이름이 올바르지 않습니다";
            return false;
        }
        if (FieldIndex(field.name) >= 0) {
            error = "필드 " + field.name + "이(가) 두 번 정의되어 있습니다";
            return false;
        }
        if (!ValidField(field, error))
            return false;
        offset += field.width;
        m_fields.push_back(field);
        pos += kDescriptorSize;
    }
    if (!terminated) {
        error = "필드 정의의 끝 표시(0x0D)가 없습니다";
        return false;
    }
    if (m_fields.empty()) {
        error = "필드가 하나도 없습니다";
        return false;
    }
    if (offset != m_recordLength) {
        error = "레코드 길이(" + std::to_string(m_recordLength) + ")가 필드 길이의 합(" + std::to_string(offset) +
                ")과 맞지 않습니다";
        return false;
    }
    return true;
}

bool DbfFile::ValidateFields(const std::vector<DbfField>& fields, std::string& error)
{
    if (fields.empty() || fields.size() > 255) {
        error = "필드 수(" + std::to_string(fields.size()) + ")가 올바르지 않습니다";
        return false;
    }
    for (std::size_t i = 0; i < fields.size(); ++i) {
        if (!ValidName(fields[i].name)) {
            error = "필드 이름 \"" + fields[i].name + "\"이(가) 올바르지 않습니다";
            return false;
        }
        for (std::size_t j = 0; j < i; ++j)
            if (EqualsNoCase(fields[i].name, fields[j].name)) {
                error = "필드 " + fields[i].name + "이(가) 두 번 정의되어 있습니다";
                return false;
            }
        DbfField f = fields[i];
        f.type = static_cast<char>(std::toupper(static_cast<unsigned char>(f.type)));
        if (!ValidField(f, error))
            return false;
    }
    return true;
}

bool DbfFile::Create(const std::string& path, std::vector<DbfField> fields, std::string& error)
{
    if (!ValidateFields(fields, error)) {
        error = path + ": " + error;
        return false;
    }
    const int headerLength = kHeaderSize + kDescriptorSize * static_cast<int>(fields.size()) + 1;
    int recordLength = 1;
    for (auto& f : fields) {
        f.name = UpperAscii(f.name);
        f.type = static_cast<char>(std::toupper(static_cast<unsigned char>(f.type)));
        recordLength += f.width;
    }
    if (recordLength > 65535) {
        error = path + ": 레코드 길이가 너무 깁니다";
        return false;
    }
    std::string bytes(static_cast<std::size_t>(headerLength) + 1, '\0');
    char* h = bytes.data();
    h[0] = static_cast<char>(kVersion);
    StampToday(h);
    Write32(h + 4, 0);
    Write16(h + 8, static_cast<std::uint32_t>(headerLength));
    Write16(h + 10, static_cast<std::uint32_t>(recordLength));
    h[29] = static_cast<char>(kCodePageKorean);
    char* d = h + kHeaderSize;
    for (const auto& f : fields) {
        std::memcpy(d, f.name.data(), f.name.size());
        d[11] = f.type;
        d[16] = static_cast<char>(f.width);
        d[17] = static_cast<char>(f.decimals);
        d += kDescriptorSize;
    }
    bytes[static_cast<std::size_t>(headerLength) - 1] = kTerminator;
    bytes[static_cast<std::size_t>(headerLength)] = kEndMark;

    return WriteFileAtomically(path, bytes, error);
}

int DbfFile::FieldIndex(std::string_view name) const
{
    // Field names are ASCII; the letters are compared upper-cased by hand, without the C
    // library's locale, as every field access by name passes here.
    for (std::size_t i = 0; i < m_fields.size(); ++i) {
        const std::string& n = m_fields[i].name;
        if (n.size() == name.size() &&
            std::equal(n.begin(), n.end(), name.begin(), [](char a, char b) {
                return a == (b >= 'a' && b <= 'z' ? static_cast<char>(b - 'a' + 'A') : b);
            }))
            return static_cast<int>(i);
    }
    return -1;
}

void DbfFile::MarkDirty(std::uint32_t recno)
{
    const std::size_t words = (static_cast<std::size_t>(recno) + 63) / 64;
    if (m_dirtyBits.size() < words)
        m_dirtyBits.resize(words, 0);
    m_headerDirty = true;
    m_modified = true;
    if (IsDirty(recno))
        return;
    m_dirtyBits[(recno - 1) / 64] |= std::uint64_t{1} << ((recno - 1) % 64);
    ++m_dirtyCount;
    if (m_dirtyFirst == 0) {
        m_dirtyFirst = m_dirtyLast = recno;
    } else {
        m_dirtyFirst = std::min(m_dirtyFirst, recno);
        m_dirtyLast = std::max(m_dirtyLast, recno);
    }
    const std::size_t length = static_cast<std::size_t>(m_recordLength);
    const std::size_t dirty = static_cast<std::size_t>(m_dirtyCount) * length;
    const std::size_t span = static_cast<std::size_t>(m_dirtyLast - m_dirtyFirst + 1) * length;
    if (dirty >= kFlushBytes && 2 * dirty >= span)
        Flush();
}

void DbfFile::WriteDirtyRecords()
{
    // Runs of consecutive changed records.
    struct Run {
        std::uint32_t first;
        std::uint32_t last;
    };
    std::vector<Run> runs;
    for (std::uint32_t r = m_dirtyFirst; r <= m_dirtyLast;) {
        if (!IsDirty(r)) {
            const bool wordStart = (r - 1) % 64 == 0;
            r += wordStart && m_dirtyBits[(r - 1) / 64] == 0 ? 64u : 1u;
            continue;
        }
        const std::uint32_t first = r;
        while (r <= m_dirtyLast && IsDirty(r))
            ++r;
        runs.push_back({first, r - 1});
    }
    // Unchanged records between two runs are written along with them when the gap is short, so that
    // changes scattered over the table do not become one call per record. The gaps written, smallest
    // first, add up to at most half the changed records: the bytes written stay within 1.5 times
    // the bytes changed.
    std::vector<std::uint32_t> gaps;
    gaps.reserve(runs.size());
    for (std::size_t i = 1; i < runs.size(); ++i)
        gaps.push_back(runs[i].first - runs[i - 1].last - 1);
    std::sort(gaps.begin(), gaps.end());
    const std::uint64_t budget = m_dirtyCount / 2;
    std::uint64_t spent = 0;
    std::uint32_t bridged = 0; // gaps up to this many records are written through
    for (std::size_t i = 0; i < gaps.size();) {
        std::size_t j = i;
        std::uint64_t sum = 0;
        while (j < gaps.size() && gaps[j] == gaps[i])
            sum += gaps[j++];
        if (spent + sum > budget)
            break;
        spent += sum;
        bridged = gaps[i];
        i = j;
    }
    const std::size_t header = static_cast<std::size_t>(m_headerLength);
    const std::size_t length = static_cast<std::size_t>(m_recordLength);
    for (std::size_t i = 0; i < runs.size();) {
        const std::uint32_t first = runs[i].first;
        std::uint32_t last = runs[i].last;
        for (++i; i < runs.size() && runs[i].first - last - 1 <= bridged; ++i)
            last = runs[i].last;
        WriteAll(m_fd, header + static_cast<std::size_t>(first - 1) * length, header + static_cast<std::size_t>(last) * length);
    }
    std::fill(m_dirtyBits.begin() + (m_dirtyFirst - 1) / 64, m_dirtyBits.begin() + (m_dirtyLast - 1) / 64 + 1, 0);
    m_dirtyCount = 0;
    m_dirtyFirst = m_dirtyLast = 0;
}

void DbfFile::WriteRecord(std::uint32_t recno, const char* data)
{
    if (m_mode == OpenMode::ReadOnly)
        throw StoreError(m_path + ": 읽기 전용으로 연 파일에는 쓸 수 없습니다");
    char* target = const_cast<char*>(Record(recno));
    const bool wasDeleted = target[0] == '*';
    const bool isDeleted = data[0] == '*';
    std::memcpy(target, data, static_cast<std::size_t>(m_recordLength));
    if (wasDeleted != isDeleted)
        m_deletedCount = isDeleted ? m_deletedCount + 1 : m_deletedCount - 1;
    MarkDirty(recno);
}

std::uint32_t DbfFile::AppendRecord(const char* data)
{
    if (m_mode == OpenMode::ReadOnly)
        throw StoreError(m_path + ": 읽기 전용으로 연 파일에는 쓸 수 없습니다");
    if (m_recordCount == 0xFFFFFFFFu)
        throw StoreError(m_path + ": 레코드를 더 추가할 수 없습니다");
    m_image.insert(m_image.end(), data, data + m_recordLength);
    ++m_recordCount;
    if (data[0] == '*')
        ++m_deletedCount;
    MarkDirty(m_recordCount);
    return m_recordCount;
}

void DbfFile::WriteAll(int fd, std::size_t from, std::size_t to) const
{
    if (!WriteFully(fd, m_image.data() + from, to - from, static_cast<off_t>(from)))
        throw StoreError(m_path + ": 파일에 쓸 수 없습니다 (" + SystemError(errno) + ")");
}

void DbfFile::Flush()
{
    if (m_fd < 0 || m_mode == OpenMode::ReadOnly)
        return;
    if (m_dirtyFirst != 0)
        WriteDirtyRecords();
    if (m_headerDirty) {
        StampToday(m_image.data());
        Write32(m_image.data() + 4, m_recordCount);
        WriteAll(m_fd, 1, 8);
        const std::size_t end = m_image.size();
        if (!WriteFully(m_fd, &kEndMark, 1, static_cast<off_t>(end)) || ftruncate(m_fd, static_cast<off_t>(end + 1)) != 0)
            throw StoreError(m_path + ": 파일에 쓸 수 없습니다 (" + SystemError(errno) + ")");
        m_headerDirty = false;
    }
}

void DbfFile::Sync()
{
    Flush();
    if (m_fd >= 0 && m_mode != OpenMode::ReadOnly && m_modified && fsync(m_fd) != 0)
        throw StoreError(m_path + ": 파일에 쓸 수 없습니다 (" + SystemError(errno) + ")");
}

void DbfFile::Pack()
{
    if (m_mode == OpenMode::ReadOnly)
        throw StoreError(m_path + ": 읽기 전용으로 연 파일은 정리할 수 없습니다");
    if (m_deletedCount == 0)
        return;
    Flush();

    // The live records are streamed to the new file; the image in memory is compacted only once
    // the new file is in place, so a failure leaves the table as it was.
    const std::size_t header = static_cast<std::size_t>(m_headerLength);
    const std::size_t length = static_cast<std::size_t>(m_recordLength);
    const std::uint32_t live = m_recordCount - m_deletedCount;
    std::vector<char> head(m_image.begin(), m_image.begin() + static_cast<std::ptrdiff_t>(header));
    StampToday(head.data());
    Write32(head.data() + 4, live);

    SaveFile temp(m_path);
    bool ok = temp.Open() && temp.Write(head.data(), head.size());
    std::vector<char> chunk;
    chunk.reserve(1u << 20);
    for (std::uint32_t r = 1; ok && r <= m_recordCount; ++r) {
        const char* rec = Record(r);
        if (rec[0] != '*')
            chunk.insert(chunk.end(), rec, rec + length);
        if (chunk.size() + length > chunk.capacity() || r == m_recordCount) {
            ok = temp.Write(chunk.data(), chunk.size());
            chunk.clear();
        }
    }
    // The new file is locked before it takes the table's name, so no other opener finds it free.
    int newFd = -1;
    ok = ok && temp.Write(&kEndMark, 1) && LockWhole(temp.Handle(), m_mode == OpenMode::Exclusive) &&
         temp.Commit(&newFd);
    if (!ok)
        throw StoreError(m_path + ": 삭제된 레코드를 정리할 수 없습니다 (" +
                         SystemErrorText(temp.ErrorCode() != 0 ? temp.ErrorCode() : errno) + ")");
    close(m_fd);
    m_fd = newFd;

    std::memcpy(m_image.data(), head.data(), header);
    std::size_t to = header;
    for (std::uint32_t r = 1; r <= m_recordCount; ++r) {
        const std::size_t from = header + static_cast<std::size_t>(r - 1) * length;
        if (m_image[from] == '*')
            continue;
        if (from != to)
            std::memmove(m_image.data() + to, m_image.data() + from, length);
        to += length;
    }
    m_image.resize(to);
    m_dirtyBits.resize((static_cast<std::size_t>(live) + 63) / 64);
    m_recordCount = live;
    m_deletedCount = 0;
    m_modified = true;
}

} // namespace store
