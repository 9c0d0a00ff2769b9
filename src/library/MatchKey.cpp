/*
 * Builds a price key by walking each UTF-8 text one sequence at a time, dropping blanks and
 * folding full-width ASCII forms, then joining the three folded parts with U+001F. A truncated or
 * malformed sequence is handled as single bytes and copied unchanged.
 */
#include "library/MatchKey.h"

namespace library {

namespace {

// The length of the UTF-8 sequence that starts with `lead`, 1 for a byte that starts none.
std::size_t SequenceLength(unsigned char lead)
{
    // Lead bytes C0, C1 and F5..FF start no valid sequence; like continuation bytes 80..BF, they
    // count as one byte.
    if (lead >= 0xF0 && lead <= 0xF4)
        return 4;
    if (lead >= 0xE0)
        return lead <= 0xEF ? 3 : 1;
    if (lead >= 0xC2)
        return 2;
    return 1;
}

char32_t Decode(std::string_view bytes)
{
    const auto b = [&](std::size_t i) { return static_cast<char32_t>(static_cast<unsigned char>(bytes[i])); };
    switch (bytes.size()) {
    case 2:
        return ((b(0) & 0x1F) << 6) | (b(1) & 0x3F);
    case 3:
        return ((b(0) & 0x0F) << 12) | ((b(1) & 0x3F) << 6) | (b(2) & 0x3F);
    case 4:
        return ((b(0) & 0x07) << 18) | ((b(1) & 0x3F) << 12) | ((b(2) & 0x3F) << 6) | (b(3) & 0x3F);
    default:
        return b(0);
    }
}

} // namespace

std::string FoldKeyPart(std::string_view utf8)
{
    std::string out;
    out.reserve(utf8.size());
    for (std::size_t i = 0; i < utf8.size();) {
        std::size_t n = SequenceLength(static_cast<unsigned char>(utf8[i]));
        // A sequence cut short by the end of the text, or holding a byte that is not 10xxxxxx,
        // falls back to its first byte alone.
        bool whole = i + n <= utf8.size();
        for (std::size_t k = 1; whole && k < n; ++k)
            whole = (static_cast<unsigned char>(utf8[i + k]) & 0xC0) == 0x80;
        if (!whole)
            n = 1;
        const std::string_view sequence = utf8.substr(i, n);
        const char32_t c = n == 1 ? static_cast<unsigned char>(utf8[i]) : Decode(sequence);
        i += n;
        if (c == U' ' || c == U'\t' || c == U'\r' || c == U'\n' || c == U'\f' || c == U'\v' || c == 0xA0 ||
            c == 0x3000)
            continue;
        // Full-width forms lie 0xFEE0 above ASCII: U+FF21 (EF BC A1) gives 0x41, 'A'. The result
        // is always below 0x80, so one byte holds it.
        if (n > 1 && c >= 0xFF01 && c <= 0xFF5E)
            out += static_cast<char>(c - 0xFEE0);
        else
            out += sequence;
    }
    return out;
}

std::string MatchKey(std::string_view name, std::string_view size, std::string_view unit)
{
    // U+001F (unit separator) cannot be typed into a statement text, so ("AB", "C") and
    // ("A", "BC") stay apart.
    return FoldKeyPart(name) + '\x1f' + FoldKeyPart(size) + '\x1f' + FoldKeyPart(unit);
}

} // namespace library
