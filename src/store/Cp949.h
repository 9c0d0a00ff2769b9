#pragma once

#include <optional>
#include <string>
#include <string_view>

// The Korean code page of every text in the bid files. Conversion goes through glibc iconv
// ("CP949"); store and model keep CP949 byte strings, and only the widget boundary and bidctl
// convert. A byte sequence that is not CP949 is reported, never dropped.
namespace cp949 {

// CP949 bytes to UTF-8. On an invalid or incomplete sequence: nullopt, and *error (when given)
// says at which byte offset and which byte.
std::optional<std::string> ToUtf8(std::string_view bytes, std::string* error = nullptr);

// As ToUtf8, but each byte that cannot be decoded becomes U+FFFD, so a damaged text still shows
// (visibly damaged) instead of disappearing.
std::string ToUtf8Lossy(std::string_view bytes);

// UTF-8 to CP949 bytes. A character that CP949 cannot hold, or invalid UTF-8: nullopt with *error.
std::optional<std::string> FromUtf8(std::string_view utf8, std::string* error = nullptr);

// The program's own texts (UTF-8 literals) in CP949. They are all Korean and ASCII; one that CP949
// cannot hold is a programming error and throws std::invalid_argument.
std::string Literal(std::string_view utf8);

// True when `bytes` is a valid CP949 sequence.
bool IsValid(std::string_view bytes);

// The longest prefix of `bytes` that is at most `width` bytes and does not end inside a two-byte
// character (a lead byte 0x81..0xFE and its trail byte are kept or dropped together).
std::string_view CutToWidth(std::string_view bytes, std::size_t width);

} // namespace cp949
