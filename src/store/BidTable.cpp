/*
 * Builds the BID.DBF field layout from one shared set of widths, creates an empty table file from
 * that layout, and sets up the engine environment. InitEnvironment changes the code width that the
 * layout reads. So a table created before it gets a 12-wide F_CODE, and one created after it gets
 * 10.
 */
#include "store/BidTable.h"

#include "store/FilePath.h"
#include "store/TApollo.h"

#include <memory>

namespace store {

BidFieldWidths& BidWidths()
{
    // A function-local static gives one shared set of widths, made on first call. A change made
    // through it shows in every later BidTableLayout.
    static BidFieldWidths widths;
    return widths;
}

std::vector<DbfField> BidTableLayout()
{
    const BidFieldWidths& w = BidWidths();
    return {
        {F_SEQ, 'N', 6, 0, 0},    {F_LVL, 'C', 1, 0, 0},   {F_NLVL, 'C', 1, 0, 0},   {F_DES, 'C', w.des, 0, 0},
        {F_SIZE, 'C', w.size, 0, 0}, {F_QQTY, 'N', 14, 3, 0}, {F_TQTY, 'N', 14, 3, 0}, {F_QUNIT, 'C', 6, 0, 0},
        {F_PRIC, 'N', 12, 0, 0},  {F_COST, 'N', 12, 0, 0}, {F_BIGO, 'C', 8, 0, 0},   {F_REMK, 'C', 12, 0, 0},
        {F_CODE, 'C', w.code, 0, 0}, {F_3SW, 'C', 1, 0, 0}, {F_MA0, 'N', 12, 0, 0},  {F_LA0, 'N', 12, 0, 0},
        {F_EQ0, 'N', 12, 0, 0},   {F_MA, 'N', 12, 0, 0},   {F_LA, 'N', 12, 0, 0},    {F_EQ, 'N', 12, 0, 0},
        {F_PART, 'C', 2, 0, 0},
    };
}

bool CreateBidTable(const std::string& directory, const std::string& baseName, int indexKind)
{
    const std::string fileName = baseName + ".DBF";
    // An existing file counts as success without its fields being checked against the layout.
    if (FileExistsIn(directory, fileName))
        return true;
    auto apollo = std::make_unique<TApollo>();
    const std::vector<DbfField> layout = BidTableLayout();
    // The layout's field count is given to CreateNew before any field is added. The fields are
    // then added in layout order, and CreateExec writes the file.
    if (!apollo->CreateNew(JoinPath(directory, fileName), "XXXXXXXXXX", indexKind, static_cast<int>(layout.size())))
        return false;
    for (const DbfField& f : layout)
        apollo->CreateField(f.name, std::string(1, f.type), f.width, f.decimals);
    return apollo->CreateExec();
}

std::unique_ptr<TApolloEnv> InitEnvironment()
{
    auto env = std::make_unique<TApolloEnv>();
    env->SetDeleted(true);
    env->SetExact(true);
    BidWidths().code = 10;
    return env;
}

} // namespace store
