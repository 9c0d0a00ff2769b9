/*
 * Builds bidctl's JSON text: AppendJsonString escapes a UTF-8 string, and LineJson uses it for
 * every character field of the current record after converting that field from CP949.
 */
#include "LineJson.h"

#include "store/Cp949.h"
#include "store/DecimalText.h"
#include "store/WorkArea.h"

#include <cstdio>

void AppendJsonString(std::string& out, const std::string& utf8)
{
    out += '"';
    for (const char ch : utf8) {
        const unsigned char c = static_cast<unsigned char>(ch);
        if (c == '"') {
            out += "\\\"";
        } else if (c == '\\') {
            out += "\\\\";
        } else if (c < 0x20) {
            char escaped[8];
            std::snprintf(escaped, sizeof escaped, "\\u%04x", c);
            out += escaped;
        } else {
            out += ch;
        }
    }
    out += '"';
}

bool LineJson(const store::WorkArea& area, std::string& json, std::string& error)
{
    const auto& fields = area.Fields();
    json = "{\"rec\":" + std::to_string(area.RecNo());
    for (std::size_t i = 0; i < fields.size(); ++i) {
        json += ",\"" + fields[i].name + "\":";
        const int f = static_cast<int>(i);
        // N and F fields go out as bare numbers with the field's declared decimals.
        if (fields[i].type == 'N' || fields[i].type == 'F') {
            json += store::FixedDecimal(area.GetNumber(f), fields[i].decimals);
            continue;
        }
        std::string bad;
        auto text = cp949::ToUtf8(area.FieldBytes(f), &bad);
        // The first field that fails stops the object and leaves json incomplete.
        if (!text) {
            error = area.Path() + ": 레코드 " + std::to_string(area.RecNo()) + "의 필드 " + fields[i].name + ": " + bad;
            return false;
        }
        AppendJsonString(json, *text);
    }
    json += "}";
    return true;
}
