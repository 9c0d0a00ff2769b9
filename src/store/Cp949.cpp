#include "store/Cp949.h"

#include <stdexcept>

#include <iconv.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <string>
#include <utility>

namespace cp949 {
namespace {

// One conversion descriptor per direction and thread, opened on first use: the codec runs per
// field on tables of 100,000 lines, and iconv_open loads and searches the gconv modules each time.
class IconvHandle {
public:
    IconvHandle(const char* to, const char* from) : m_cd(iconv_open(to, from)) {}
    ~IconvHandle()
    {
        if (ok())
            iconv_close(m_cd);
    }
    IconvHandle(const IconvHandle&) = delete;
    IconvHandle& operator=(const IconvHandle&) = delete;

    bool ok() const { return m_cd != reinterpret_cast<iconv_t>(-1); }

    // Both encodings are stateless, but a conversion that stopped at an error may leave a
    // half-read character behind; every conversion starts from the initial state.
    iconv_t reset()
    {
        iconv(m_cd, nullptr, nullptr, nullptr, nullptr);
        return m_cd;
    }

private:
    iconv_t m_cd;
};

IconvHandle& Decoder()
{
    thread_local IconvHandle handle("UTF-8", "CP949");
    return handle;
}

IconvHandle& Encoder()
{
    thread_local IconvHandle handle("CP949", "UTF-8");
    return handle;
}

bool IsAscii(std::string_view bytes)
{
    for (char c : bytes)
        if (static_cast<unsigned char>(c) >= 0x80)
            return false;
    return true;
}

std::string Hex(unsigned char byte)
{
    char buf[8];
    std::snprintf(buf, sizeof buf, "0x%02X", byte);
    return buf;
}

void SetError(std::string* error, std::string text)
{
    if (error)
        *error = std::move(text);
}

enum class Stop { Done, Invalid, Incomplete, Failed };

// Runs iconv over `in` from `pos`, appending to `out`, until the input is used up or a sequence
// cannot be converted; `pos` is left at the offending byte.
Stop Convert(iconv_t cd, std::string_view in, std::size_t& pos, std::string& out)
{
    char* inPtr = const_cast<char*>(in.data()) + pos; // iconv's signature lacks const; it only reads
    std::size_t inLeft = in.size() - pos;
    while (inLeft > 0) {
        char chunk[1024];
        char* outPtr = chunk;
        std::size_t outLeft = sizeof chunk;
        const std::size_t rc = iconv(cd, &inPtr, &inLeft, &outPtr, &outLeft);
        const int err = errno;
        out.append(chunk, static_cast<std::size_t>(outPtr - chunk));
        pos = static_cast<std::size_t>(inPtr - in.data());
        if (rc != static_cast<std::size_t>(-1))
            continue;
        if (err == E2BIG)
            continue;
        if (err == EILSEQ)
            return Stop::Invalid;
        if (err == EINVAL)
            return Stop::Incomplete;
        return Stop::Failed;
    }
    pos = in.size();
    return Stop::Done;
}

// Length of the well-formed UTF-8 sequence at the start of `s` (no overlong forms, surrogates or
// code points above U+10FFFF), 0 when it is not one; *codePoint takes its value.
std::size_t Utf8Sequence(std::string_view s, char32_t* codePoint)
{
    if (s.empty())
        return 0;
    const auto b0 = static_cast<unsigned char>(s[0]);
    std::size_t len = 0;
    char32_t cp = 0;
    char32_t min = 0;
    if (b0 < 0x80) {
        *codePoint = b0;
        return 1;
    }
    if (b0 >= 0xC2 && b0 <= 0xDF) {
        len = 2;
        cp = b0 & 0x1F;
        min = 0x80;
    } else if (b0 >= 0xE0 && b0 <= 0xEF) {
        len = 3;
        cp = b0 & 0x0F;
        min = 0x800;
    } else if (b0 >= 0xF0 && b0 <= 0xF4) {
        len = 4;
        cp = b0 & 0x07;
        min = 0x10000;
    } else {
        return 0;
    }
    if (s.size() < len)
        return 0;
    for (std::size_t i = 1; i < len; ++i) {
        const auto b = static_cast<unsigned char>(s[i]);
        if ((b & 0xC0) != 0x80)
            return 0;
        cp = (cp << 6) | (b & 0x3F);
    }
    if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))
        return 0;
    *codePoint = cp;
    return len;
}

// The length of the character that starts at `pos`: a lead byte 0x81..0xFE takes the byte after
// it (when there is one), everything else stands alone. Whether the unit is valid CP949 is for
// iconv to say.
std::size_t UnitLength(std::string_view bytes, std::size_t pos)
{
    const auto c = static_cast<unsigned char>(bytes[pos]);
    return (c >= 0x81 && c <= 0xFE && pos + 1 < bytes.size()) ? 2 : 1;
}

// Converts the one character at `pos` on its own. iconv does not always stop at the first byte
// of an invalid pair (glibc's decoder consumes A2 E8 whole before it calls it invalid), so the
// position of a fault is never taken from iconv: it is the start of the unit that failed.
Stop ConvertUnit(iconv_t cd, std::string_view bytes, std::size_t pos, std::string& out)
{
    const std::size_t length = UnitLength(bytes, pos);
    std::size_t unitPos = 0;
    std::string unitOut;
    iconv(cd, nullptr, nullptr, nullptr, nullptr);
    const Stop stop = Convert(cd, bytes.substr(pos, length), unitPos, unitOut);
    if (stop == Stop::Done)
        out += unitOut;
    return stop;
}

// Walks `bytes` one character at a time from the start. Used only once a whole-text conversion
// has failed: it finds the first faulty unit (strict) or replaces each faulty byte (lossy).
// Returns Done, or the kind of the first fault with `pos` at its first byte.
Stop WalkUnits(iconv_t cd, std::string_view bytes, std::size_t& pos, std::string& out, bool replace)
{
    static constexpr char kReplacement[] = "\xEF\xBF\xBD"; // U+FFFD
    pos = 0;
    while (pos < bytes.size()) {
        const Stop stop = ConvertUnit(cd, bytes, pos, out);
        if (stop == Stop::Done) {
            pos += UnitLength(bytes, pos);
            continue;
        }
        if (!replace)
            return stop;
        // Only the byte that failed is replaced: the next one may start a good character again.
        out.append(kReplacement);
        ++pos;
    }
    return Stop::Done;
}

} // namespace

std::optional<std::string> ToUtf8(std::string_view bytes, std::string* error)
{
    if (IsAscii(bytes))
        return std::string(bytes);
    IconvHandle& handle = Decoder();
    if (!handle.ok()) {
        SetError(error, "the system's iconv has no CP949 conversion");
        return std::nullopt;
    }
    std::string out;
    out.reserve(bytes.size() + bytes.size() / 2);
    std::size_t pos = 0;
    if (Convert(handle.reset(), bytes, pos, out) == Stop::Done)
        return out;
    out.clear();
    switch (WalkUnits(handle.reset(), bytes, pos, out, false)) {
    case Stop::Done:
        return out;
    case Stop::Invalid:
        SetError(error, "invalid CP949 byte " + Hex(static_cast<unsigned char>(bytes[pos])) +
                            " at offset " + std::to_string(pos));
        return std::nullopt;
    case Stop::Incomplete:
        SetError(error, "incomplete CP949 character: lead byte " +
                            Hex(static_cast<unsigned char>(bytes[pos])) + " at offset " +
                            std::to_string(pos) + " ends the text");
        return std::nullopt;
    case Stop::Failed:
        break;
    }
    SetError(error, "CP949 conversion failed at offset " + std::to_string(pos));
    return std::nullopt;
}

std::string ToUtf8Lossy(std::string_view bytes)
{
    static constexpr char kReplacement[] = "\xEF\xBF\xBD"; // U+FFFD
    if (IsAscii(bytes))
        return std::string(bytes);
    IconvHandle& handle = Decoder();
    std::string out;
    out.reserve(bytes.size() + bytes.size() / 2);
    std::size_t pos = 0;
    if (!handle.ok()) {
        for (char c : bytes) {
            if (static_cast<unsigned char>(c) < 0x80)
                out.push_back(c);
            else
                out.append(kReplacement);
        }
        return out;
    }
    if (Convert(handle.reset(), bytes, pos, out) == Stop::Done)
        return out;
    out.clear();
    WalkUnits(handle.reset(), bytes, pos, out, true);
    return out;
}

std::optional<std::string> FromUtf8(std::string_view utf8, std::string* error)
{
    if (IsAscii(utf8))
        return std::string(utf8);
    IconvHandle& handle = Encoder();
    if (!handle.ok()) {
        SetError(error, "the system's iconv has no CP949 conversion");
        return std::nullopt;
    }
    std::string out;
    out.reserve(utf8.size());
    std::size_t pos = 0;
    const Stop stop = Convert(handle.reset(), utf8, pos, out);
    if (stop == Stop::Done)
        return out;
    // iconv says EILSEQ both for broken UTF-8 and for a character CP949 lacks; tell them apart.
    char32_t cp = 0;
    pos = std::min(pos, utf8.size() - 1); // iconv may have consumed the sequence it refused
    const std::size_t len = Utf8Sequence(utf8.substr(pos), &cp);
    if (stop == Stop::Invalid && len > 0) {
        char buf[16];
        std::snprintf(buf, sizeof buf, "U+%04X", static_cast<unsigned>(cp));
        SetError(error, "character " + std::string(utf8.substr(pos, len)) + " (" + buf +
                            ") at offset " + std::to_string(pos) + " has no CP949 code");
    } else if (stop == Stop::Incomplete) {
        SetError(error, "incomplete UTF-8 sequence at offset " + std::to_string(pos));
    } else {
        SetError(error, "invalid UTF-8 byte " + Hex(static_cast<unsigned char>(utf8[pos])) +
                            " at offset " + std::to_string(pos));
    }
    return std::nullopt;
}

bool IsValid(std::string_view bytes)
{
    return ToUtf8(bytes).has_value();
}

std::string_view CutToWidth(std::string_view bytes, std::size_t width)
{
    if (bytes.size() <= width)
        return bytes;
    // Trail bytes share their range with lead bytes, so character starts are only known by
    // walking from the beginning.
    std::size_t end = 0;
    while (end < bytes.size()) {
        const auto c = static_cast<unsigned char>(bytes[end]);
        const std::size_t len = (c >= 0x81 && c <= 0xFE && end + 1 < bytes.size()) ? 2 : 1;
        if (end + len > width)
            break;
        end += len;
    }
    return bytes.substr(0, end);
}

std::string Literal(std::string_view utf8)
{
    std::string error;
    std::optional<std::string> bytes = FromUtf8(utf8, &error);
    if (!bytes)
        throw std::invalid_argument("CP949: " + error);
    return *bytes;
}

} // namespace cp949
