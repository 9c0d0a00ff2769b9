#pragma once

#include <string>
#include <string_view>

// The key under which a price is found again: 명칭 + 규격 + 단위, each without blanks and with
// full-width forms folded to their ASCII counterparts, joined by a separator that no text holds.
// Matching is exact on this key, never by similarity.
namespace library {

// One part of the key: blanks (ASCII white space, U+00A0, U+3000) removed, U+FF01..U+FF5E folded
// to U+0021..U+007E. Input and output are UTF-8; invalid bytes are kept as they are.
std::string FoldKeyPart(std::string_view utf8);

// The whole key of a line, from its UTF-8 texts.
std::string MatchKey(std::string_view name, std::string_view size, std::string_view unit);

} // namespace library
