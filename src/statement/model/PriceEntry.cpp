/*
 * Writes a price to the table's current statement line, or only checks that it would fit. A price
 * is either one unit price or a split into material, labour and expense. The public Apply and
 * Check functions pick a Mode and call UnitPrice or SplitPrice. Those cut the prices to whole won,
 * multiply them by F_QQTY and hand the amounts and field assignments to WriteLine. WriteLine tests
 * the amount limits, then each field's fit, and writes only when both pass. CanEnterPrice is a
 * separate gate the caller uses to decide whether a line takes a price at all.
 */
#include "statement/model/PriceEntry.h"

#include "statement/model/FieldFit.h"
#include "statement/model/LineKind.h"
#include "statement/model/NumberFunctions.h"
#include "statement/model/WholeWon.h"

#include "store/BidTable.h"
#include "store/StoreError.h"
#include "store/TOrvTable.h"

#include <utility>

namespace statement {

namespace {

using Assignment = std::pair<const char*, long double>;

// Check: nothing written; Post: the line posted; Commit: posted and written to the file.
enum class Mode { Check, Post, Commit };

// Checks the limits of the amounts, then the fit of every value, and writes the line when both
// hold, as far as `mode` says.
PriceResult WriteLine(store::TOrvTable& table, const std::vector<long double>& amounts,
                      const std::vector<Assignment>& assignments, Mode mode)
{
    PriceResult result;
    // Every amount is tested, so a split can set both flags: say material over the limit and
    // expense under it, giving two messages.
    for (long double amount : amounts) {
        result.overLimit = result.overLimit || amount > kAmountLimit;
        result.underLimit = result.underLimit || amount < -kAmountLimit;
    }
    if (result.overLimit)
        result.messages.push_back({kAmountOverLimitText, kAmountLimitCaption, store::MessageIcon::Warning});
    if (result.underLimit)
        result.messages.push_back({kAmountUnderLimitText, kAmountLimitCaption, store::MessageIcon::Warning});
    // A limit failure returns before any field is looked up, so nothing is changed.
    if (!result.messages.empty())
        return result;

    store::WorkArea& area = table.Table().Area();
    std::vector<int> fields;
    for (const auto& [name, value] : assignments) {
        const int field = RequireField(area, name);
        const store::DbfField& definition = area.Fields()[static_cast<std::size_t>(field)];
        // The first value that does not fit ends the call. No field has been set yet, so the line
        // stays as it was.
        if (!FitsNumericField(definition, value)) {
            result.error = DoesNotFitText(definition, value);
            result.messages.push_back({result.error, kAmountLimitCaption, store::MessageIcon::Warning});
            return result;
        }
        fields.push_back(field);
    }
    // Check mode stops here with written false, once every limit and fit test has passed.
    if (mode == Mode::Check)
        return result;
    // The old values are saved before any SetNumber, so a failed Commit can put back exactly what
    // was there.
    std::vector<double> before;
    for (int field : fields)
        before.push_back(area.GetNumber(field));
    // fields[i] belongs to assignments[i], because fields was filled in assignment order.
    for (std::size_t i = 0; i < fields.size(); ++i)
        area.SetNumber(fields[i], static_cast<double>(assignments[i].second));
    area.Post();
    if (mode == Mode::Commit) {
        try {
            area.Commit();
        } catch (const store::StoreError&) {
            // The line could not be written (a full disk): the table in memory gets its old values
            // back, so the refused price is neither shown nor written by a later save.
            for (std::size_t i = 0; i < fields.size(); ++i)
                area.SetNumber(fields[i], before[i]);
            area.Post();
            // The rethrown error is caught by UnitPrice or SplitPrice, which return it through
            // Failed with written false.
            throw;
        }
    }
    result.written = true;
    return result;
}

PriceResult Failed(const store::StoreError& error)
{
    PriceResult result;
    result.error = error.what();
    result.messages.push_back({result.error, store::kCaptionError, store::MessageIcon::Error});
    return result;
}

} // namespace

EntryCheck CanEnterPrice(const store::TOrvTable& table, const std::string& viewKind)
{
    // There is no line when the table is inactive or positioned past its last record.
    if (!table.Table().Active() || table.Table().Eof())
        return EntryCheck::NoLine;
    const LineKind kind = ClassifyLine(table);
    // Only kinds 3 and 7 take a price; headings, fixed headings and empty lines are refused.
    if (kind != LineKind::Item && kind != LineKind::LevelZero)
        return EntryCheck::NotPriceable;
    // The fixed-price mark blocks entry only in views "2" and "3"; view "1" does not test it.
    if ((viewKind == "2" || viewKind == "3") && TrimmedText(table.Table().GetString(store::F_3SW)) == "*")
        return EntryCheck::FixedPrice;
    return EntryCheck::Allowed;
}

namespace {

PriceResult UnitPrice(store::TOrvTable& table, long double price, Mode write)
{
    try {
        const long double p = CutToWholeWon(price);
        const long double q = table.Table().GetFloat(store::F_QQTY);
        // The limit is checked on this uncut product, while F_MA and F_COST get it cut to whole
        // won. F_PRIC and F_MA0 both get the cut unit price.
        const long double amount = q * p;
        return WriteLine(table, {amount},
                         {{store::F_PRIC, p}, {store::F_MA0, p}, {store::F_MA, CutToWholeWon(amount)}, {store::F_COST, CutToWholeWon(amount)}},
                         write);
    } catch (const store::StoreError& error) {
        return Failed(error);
    }
}

PriceResult SplitPrice(store::TOrvTable& table, long double material, long double labour, long double expense,
                       Mode write)
{
    try {
        const long double m = CutToWholeWon(material);
        const long double l = CutToWholeWon(labour);
        const long double e = CutToWholeWon(expense);
        const long double q = table.Table().GetFloat(store::F_QQTY);
        const long double qm = q * m;
        const long double ql = q * l;
        const long double qe = q * e;
        // F_PRIC receives m + l + e, the sum of the cut shares.
        const long double sum = qm + ql + qe;
        // Each share within the limits is not enough: F_COST holds their sum.
        return WriteLine(table, {qm, ql, qe, sum},
                         {{store::F_MA0, m},
                          {store::F_LA0, l},
                          {store::F_EQ0, e},
                          {store::F_PRIC, m + l + e},
                          {store::F_MA, CutToWholeWon(qm)},
                          {store::F_LA, CutToWholeWon(ql)},
                          {store::F_EQ, CutToWholeWon(qe)},
                          {store::F_COST, CutToWholeWon(sum)}},
                         write);
    } catch (const store::StoreError& error) {
        return Failed(error);
    }
}

} // namespace

PriceResult ApplyUnitPrice(store::TOrvTable& table, long double price, bool commit)
{
    // The commit flag only chooses whether Post is followed by Commit.
    return UnitPrice(table, price, commit ? Mode::Commit : Mode::Post);
}

PriceResult ApplySplitPrice(store::TOrvTable& table, long double material, long double labour, long double expense,
                            bool commit)
{
    return SplitPrice(table, material, labour, expense, commit ? Mode::Commit : Mode::Post);
}

PriceResult CheckUnitPrice(store::TOrvTable& table, long double price)
{
    // Check mode runs every test but writes nothing.
    return UnitPrice(table, price, Mode::Check);
}

PriceResult CheckSplitPrice(store::TOrvTable& table, long double material, long double labour, long double expense)
{
    return SplitPrice(table, material, labour, expense, Mode::Check);
}

} // namespace statement
