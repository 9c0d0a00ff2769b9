/*
 * Prices a prepared sample project. One pass over the whole table enters a random price on each
 * line that price entry accepts and whose quantity is not zero; then each sub-work is filtered
 * into view and calculated. The first refused price or failed calculation stops it with error set.
 */
#include "SamplePrices.h"

#include "app/model/BidData.h"
#include "statement/model/Calculation.h"
#include "statement/model/LineKind.h"
#include "statement/model/PriceEntry.h"
#include "statement/model/TargetAdjust.h"
#include "store/BidTable.h"
#include "store/FilePath.h"
#include "store/TOrvTable.h"

#include <random>

bool PriceSampleProject(app::BidData& data, unsigned seed, std::string& error)
{
    store::TOrvTable& table = *data.table;
    table.Apollo().Query(std::string());
    std::mt19937 random(seed ^ 0x5eedu);
    std::uniform_int_distribution<int> magnitude(1, 4);
    std::uniform_int_distribution<int> digits(10, 99);
    store::RecordSet& t = table.Table();
    for (t.First(); !t.Eof(); t.Next()) {
        if (statement::CanEnterPrice(table, "3") != statement::EntryCheck::Allowed)
            continue;
        if (t.GetFloat(store::F_QQTY) == 0)
            continue;
        // Prices such as 3,700 or 82,000 won: two digits and a power of ten.
        long double price = digits(random);
        for (int k = magnitude(random); k > 1; --k)
            price *= 10;
        // One line in four splits its price 60/30/10, so 3,700 enters as 2,220, 1,110 and 370.
        const bool split = random() % 4 == 0;
        const statement::PriceResult result =
            split ? statement::ApplySplitPrice(table, price * 6 / 10, price * 3 / 10, price / 10)
                  : statement::ApplyUnitPrice(table, price);
        if (!result.written) {
            error = result.error.empty() ? "단가를 넣을 수 없습니다" : result.error;
            return false;
        }
    }
    for (const statement::SubWorkInfo& s : statement::ListSubWorks(table, data.projectType)) {
        // Each sub-work is selected before it is calculated; a refused selection ends with error
        // set.
        if (!statement::SetViewFilter(table, "2", s.code, data.projectType)) {
            error = "내역을 선택할 수 없습니다";
            return false;
        }
        statement::CalculationSettings settings;
        settings.projectType = data.projectType;
        settings.partCode = s.code;
        settings.memPath = store::ResolvePath(data.dataDir, app::kBidMemName);
        const statement::CalculationResult result = statement::CalculateStatement(table, settings);
        if (!result.ok) {
            error = result.error.empty() ? "계산 결과를 저장하지 못했습니다" : result.error;
            return false;
        }
    }
    return true;
}
