#include "Commands.h"

#include "store/BidTable.h"
#include "store/Cp949.h"
#include "store/DecimalText.h"
#include "store/StoreError.h"
#include "store/TOrvTable.h"

#include <cstdio>

namespace {

void AppendJsonString(std::string& out, const std::string& utf8)
{
    out += '"';
    for (const char ch : utf8) {
        const unsigned char c = static_cast<unsigned char>(ch);
        switch (c) {
        case '"':
            out += "\\\"";
            break;
        case '\\':
            out += "\\\\";
            break;
        default:
            if (c < 0x20) {
                char escaped[8];
                std::snprintf(escaped, sizeof escaped, "\\u%04x", c);
                out += escaped;
            } else {
                out += ch;
            }
        }
    }
    out += '"';
}

} // namespace

// One JSON object per line of the statement in index order: the record number and every field by
// name, character fields as stored (blank padded) in UTF-8, numeric fields as numbers.
int CmdDump(const std::vector<std::string>& args)
{
    if (args.size() != 1)
        return UsageError("dump 에는 디렉토리 하나가 필요합니다");
    const auto env = store::InitEnvironment();
    store::TOrvTable table;
    table.Table().SetReadOnly(true);
    if (!table.OpenShared(args[0], "BID.DBF", "CDX"))
        return Fail(table.LastError());
    store::WorkArea& area = table.Table().Area();
    std::string error;
    if (!area.CreateTag(store::kTagPS, store::kKeyPS, error))
        return Fail(error);

    const auto& fields = area.Fields();
    std::string out;
    for (area.GoTop(); !area.Eof(); area.Skip(1)) {
        out = "{\"rec\":" + std::to_string(area.RecNo());
        for (std::size_t i = 0; i < fields.size(); ++i) {
            out += ",\"" + fields[i].name + "\":";
            const int f = static_cast<int>(i);
            if (fields[i].type == 'N' || fields[i].type == 'F') {
                out += store::FixedDecimal(area.GetNumber(f), fields[i].decimals);
            } else {
                std::string bad;
                auto text = cp949::ToUtf8(area.FieldBytes(f), &bad);
                if (!text)
                    return Fail(area.Path() + ": 레코드 " + std::to_string(area.RecNo()) + "의 필드 " + fields[i].name +
                                ": " + bad);
                AppendJsonString(out, *text);
            }
        }
        out += "}\n";
        std::fputs(out.c_str(), stdout);
    }
    return 0;
}
