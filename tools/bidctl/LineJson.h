#pragma once

#include <string>

namespace store {
class WorkArea;
}

// The current line of a table as `bidctl dump` prints it: one JSON object with "rec" and every
// field by name, character fields as stored (blank padded) in UTF-8, numeric fields as numbers.
// False, with the error naming the record and field, when a text is not valid CP949.
bool LineJson(const store::WorkArea& area, std::string& json, std::string& error);

// Appends a UTF-8 text as a JSON string (quotes, backslashes and control characters escaped).
void AppendJsonString(std::string& out, const std::string& utf8);
