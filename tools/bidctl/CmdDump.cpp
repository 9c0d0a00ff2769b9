#include "Commands.h"
#include "LineJson.h"

#include "store/BidTable.h"
#include "store/StoreError.h"
#include "store/TOrvTable.h"

#include <cstdio>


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

    std::string json;
    for (area.GoTop(); !area.Eof(); area.Skip(1)) {
        if (!LineJson(area, json, error))
            return Fail(error);
        json += '\n';
        std::fputs(json.c_str(), stdout);
    }
    return 0;
}
