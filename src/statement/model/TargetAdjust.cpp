/*
 * Searches for new whole-won unit prices on the adjustable item lines of the chosen sub-works so
 * that the calculated total becomes exactly a target amount, and writes an accepted plan back.
 * ProposeTargetAdjust checks the target and the per-line limit, picks sub-works with
 * ScopeSubWorks, and builds a Planner. The Planner reads candidate lines through a
 * CalculationSnapshot and models the total as a fixed constant plus each candidate's quantity
 * times price. It scales every price by one common ratio, then closes the remaining gap with small
 * per-line changes, each kept within the line's budget. Every finished state is proved by running
 * the snapshot calculation with price overrides, and only an exact match marks the proposal
 * reached. ApplyTargetAdjust checks all values, writes the prices, and recalculates each sub-work,
 * failing when the stored total differs from the previewed one.
 */
#include "statement/model/TargetAdjust.h"

#include "statement/model/Calculation.h"
#include "statement/model/FieldFit.h"
#include "statement/model/LineKind.h"
#include "statement/model/NumberFunctions.h"
#include "statement/model/PriceEntry.h"
#include "statement/model/WholeWon.h"

#include "store/BidTable.h"
#include "store/DecimalText.h"
#include "store/FilePath.h"
#include "store/SaveFile.h"
#include "store/StoreError.h"
#include "store/TOrvTable.h"

#include <algorithm>
#include <cmath>
#include <ctime>
#include <filesystem>
#include <random>
#include <unordered_map>

namespace statement {

namespace {

// 128-bit integer for the share-times-price products in ScaleShares and the scaled decimal
// products of TargetFromRates and TargetFromPercent, which can exceed 64 bits.
__extension__ typedef __int128 Wide;

// Suffix of the error Finish sets when the proving calculation misses the target;
// ProposeTargetAdjust searches the error text for this same constant to decide whether to
// calibrate and search again.
const char* const kProofDiffers = "가 목표금액과 달라 적용할 수 없습니다";

// A line whose unit price may change, as read, and its price in the state being searched.
struct Candidate {
    // Index into the Planner's sub-work list, in the order the snapshot was given the codes.
    std::size_t subWork = 0;
    // Index of the line among all lines the snapshot reads for its sub-work, counting
    // non-candidates too, so overrides address the snapshot's own line.
    std::size_t line = 0;
    // Record number used to check the snapshot's line and, in ApplyTargetAdjust, to reach the line
    // for writing.
    std::uint32_t recno = 0;
    double seq = 0;
    double quantity = 0;
    // True only when labour or expense is non-zero and material, labour and expense are whole,
    // non-negative and sum exactly to the old price; a new price is then spread over the three
    // shares.
    bool split = false;
    std::int64_t oldPrice = 0;
    std::int64_t material = 0; // shares as read (split lines)
    std::int64_t labour = 0;
    std::int64_t expense = 0;
    std::int64_t budget = 0; // largest change after the common ratio, whole won
    double readLabour = 0;   // F_LA0 and F_EQ0 as read: a line priced as one keeps them
    double readExpense = 0;
};

// The line amount the calculation gives for a quantity and a unit price.
long double Amount(double quantity, std::int64_t price)
{
    // The price passes through double, as the stored field holds it, before the product is cut the
    // way the calculation cuts it.
    return CutToWholeWon(static_cast<long double>(quantity) * static_cast<long double>(static_cast<double>(price)));
}

// Rounds to the nearest won and never goes below zero, e.g. 1,234 × 0.95 = 1,172.3 gives 1,172; a
// ratio of 0 gives 0 for every line.
std::int64_t RatioPrice(std::int64_t price, long double ratio)
{
    return std::max<std::int64_t>(0, std::llround(static_cast<long double>(price) * ratio));
}

// Whole won of a numeric field, when it holds one.
bool WholeWon(double value, std::int64_t& won)
{
    // Rejects NaN, infinities, values beyond the amount limit and fractions, so 1,500.5 is refused
    // and 1,500 gives 1,500.
    if (!std::isfinite(value) || std::fabs(value) > kAmountLimit || value != std::trunc(value))
        return false;
    won = static_cast<std::int64_t>(value);
    return true;
}

// The three shares scaled together to a new sum: each share's exact part cut down, the won left
// over given to the largest remainders (the first share first on a tie).
void ScaleShares(const Candidate& c, std::int64_t price, std::int64_t& material, std::int64_t& labour,
                 std::int64_t& expense)
{
    // Needs oldPrice > 0, which Adjustable guarantees, and shares that sum to oldPrice, which the
    // split test guarantees.
    const std::int64_t shares[3] = {c.material, c.labour, c.expense};
    std::int64_t scaled[3];
    Wide remainder[3];
    std::int64_t sum = 0;
    for (int k = 0; k < 3; ++k) {
        // Example: shares 600/300/100, old price 1,000, new price 1,234 give products 740,400,
        // 370,200 and 123,400.
        const Wide product = static_cast<Wide>(shares[k]) * price;
        // Truncated parts 740, 370 and 123 sum to 1,233, with remainders 400, 200 and 400.
        scaled[k] = static_cast<std::int64_t>(product / c.oldPrice);
        remainder[k] = product % c.oldPrice;
        sum += scaled[k];
    }
    // Because the exact parts sum to the new price, fewer than three won are left over; in the
    // example one won goes to material (the tie at 400 goes to the first share), giving
    // 741/370/123.
    for (std::int64_t left = price - sum; left > 0; --left) {
        int best = 0;
        for (int k = 1; k < 3; ++k)
            if (remainder[k] > remainder[best])
                best = k;
        ++scaled[best];
        // Marks the share as served, so no share receives a second extra won.
        remainder[best] = -1;
    }
    material = scaled[0];
    labour = scaled[1];
    expense = scaled[2];
}

// Exact decimal text: digits with at most one ".", as a value scaled by 10^scale.
bool ParseDecimal(const std::string& text, Wide& value, int& scale)
{
    // Example: "1,234.5" gives value 12,345 and scale 1; a sign, a second point, a comma after the
    // point or any other character makes the text invalid.
    const std::string t = TrimmedText(text);
    value = 0;
    scale = 0;
    bool point = false;
    int digits = 0;
    for (char ch : t) {
        if (ch == '.' && !point) {
            point = true;
        } else if (ch >= '0' && ch <= '9') {
            // More than 30 digits are refused, so the accumulated value stays below 10^30.
            if (++digits > 30)
                return false;
            value = value * 10 + (ch - '0');
            if (point)
                ++scale;
        } else if (ch == ',' && !point) {
            continue; // thousands as the user may type them
        } else {
            return false;
        }
    }
    // Text without digits, such as "" or ".", is refused.
    return digits > 0;
}

// Plain repeated multiplication; callers keep n small enough for 128 bits.
Wide Power10(int n)
{
    Wide p = 1;
    while (n-- > 0)
        p *= 10;
    return p;
}

// numerator / denominator raised to a whole number.
bool CeilingToWon(Wide numerator, Wide denominator, long double& target)
{
    // Rounds up: 7 / 2 gives 4, while 8 / 2 gives 4 exactly; callers pass a positive denominator
    // and a non-negative numerator.
    Wide whole = numerator / denominator;
    if (numerator % denominator != 0)
        ++whole;
    // Anything above the 12-digit maximum of 999,999,999,999 won is refused instead of being
    // stored in target.
    if (whole > static_cast<Wide>(999999999999LL))
        return false;
    target = static_cast<long double>(static_cast<std::int64_t>(whole));
    return true;
}

// Raw field values of one line, read before any decision about whether the line may change.
struct PlannerLine {
    std::uint32_t recno = 0;
    double seq = 0;
    char level = ' ';
    char nextLevel = ' ';
    double quantity = 0;
    std::string fixed;
    double price = 0, material = 0, labour = 0, expense = 0;
};

// Reads the fields the search needs from the current line of a sub-work.
class PlannerReader {
public:
    // Field indexes are looked up once here, so Read, which runs for every line of every sub-work,
    // works by index only.
    explicit PlannerReader(const store::WorkArea& area)
        : m_seq(RequireField(area, store::F_SEQ)), m_level(RequireField(area, store::F_LVL)),
          m_next(RequireField(area, store::F_NLVL)), m_qty(RequireField(area, store::F_QQTY)),
          m_fixed(RequireField(area, store::F_3SW)), m_pric(RequireField(area, store::F_PRIC)),
          m_ma0(RequireField(area, store::F_MA0)), m_la0(RequireField(area, store::F_LA0)),
          m_eq0(RequireField(area, store::F_EQ0))
    {
    }

    PlannerLine Read(const store::WorkArea& area) const
    {
        PlannerLine l;
        l.recno = area.RecNo();
        l.seq = area.GetNumber(m_seq);
        const std::string_view lv = area.FieldBytes(m_level);
        const std::string_view nl = area.FieldBytes(m_next);
        // An empty level field is treated as a space, the same value the struct defaults to.
        l.level = lv.empty() ? ' ' : lv.front();
        l.nextLevel = nl.empty() ? ' ' : nl.front();
        l.quantity = area.GetNumber(m_qty);
        // The fixed-price marker is trimmed, so only a bare "*" excludes a line in Adjustable.
        l.fixed = TrimmedText(area.FieldBytes(m_fixed));
        l.price = area.GetNumber(m_pric);
        l.material = area.GetNumber(m_ma0);
        l.labour = area.GetNumber(m_la0);
        l.expense = area.GetNumber(m_eq0);
        return l;
    }

private:
    int m_seq, m_level, m_next, m_qty, m_fixed, m_pric, m_ma0, m_la0, m_eq0;
};

// The search state: every candidate's present price and its change after the common ratio.
struct State {
    // Indexed like m_candidates.
    std::vector<std::int64_t> price;
    // Change from the price of the ratio state; Allowed keeps it within ±budget.
    std::vector<std::int64_t> nudge;
    // m_constant plus the modeled amount of every candidate, kept up to date by Move.
    long double total = 0; // model total
};

class Planner {
public:
    // The snapshot calls the lambda once per line of each sub-work, in reading order, and lineOf
    // counts those lines per sub-work so each candidate's index matches the snapshot's own.
    Planner(store::TOrvTable& table, const std::string& projectType, const AdjustScope& scope,
            std::vector<SubWorkInfo> subWorks)
        : m_projectType(projectType), m_scope(scope), m_subWorks(std::move(subWorks))
    {
        std::vector<std::string> codes;
        for (const SubWorkInfo& s : m_subWorks)
            codes.push_back(s.code);
        const PlannerReader reader(table.Table().Area());
        std::vector<std::size_t> lineOf;
        m_snapshot = std::make_unique<CalculationSnapshot>(
            table, projectType, codes, [&](std::size_t s, const store::WorkArea& area) {
                if (lineOf.size() <= s)
                    lineOf.resize(s + 1, 0);
                const std::size_t i = lineOf[s]++;
                Candidate c;
                if (Adjustable(reader.Read(area), c)) {
                    c.subWork = s;
                    c.line = i;
                    m_candidates.push_back(c);
                }
            });
        // A candidate whose record number differs from the snapshot's line at the same index would
        // have its override land on another line, so construction stops with an error.
        for (const Candidate& c : m_candidates)
            if (c.recno != m_snapshot->RecNo(c.subWork, c.line))
                throw store::StoreError("세부공사의 줄을 다시 읽을 수 없습니다");
    }

    int AdjustableLines() const { return static_cast<int>(m_candidates.size()); }

    CalculationSnapshot::Outcome Present() const { return m_snapshot->Compute({}, false); }

    // Lines whose amount does not reach the total one for one (the calculation counts them
    // otherwise) are found by group tests against the calculation and left out.
    // Without `test` every candidate is taken to count one for one (the final proof tells).
    bool Calibrate(const CalculationSnapshot::Outcome& present, bool test, std::string& error)
    {
        // Group test: zero a range of candidates in one calculation and compare the result with
        // the present total minus their modeled amounts; a match means the whole range counts one
        // for one.
        m_present = present;
        std::vector<std::size_t> all(m_candidates.size());
        for (std::size_t i = 0; i < all.size(); ++i)
            all[i] = i;
        std::vector<bool> drop(m_candidates.size(), false);
        int tests = 0;
        std::function<void(std::size_t, std::size_t)> groupTest = [&](std::size_t from, std::size_t to) {
            if (from >= to || tests > 4000)
                return;
            ++tests;
            std::vector<CalculationSnapshot::PriceOverride> zero;
            long double expected = present.grandTotal;
            for (std::size_t i = from; i < to; ++i) {
                const Candidate& c = m_candidates[i];
                zero.push_back({c.subWork, c.line, 0, 0, 0, 0});
                expected -= Amount(c.quantity, c.oldPrice);
            }
            const CalculationSnapshot::Outcome o = m_snapshot->Compute(zero, false);
            if (o.ok && o.grandTotal == expected)
                return;
            if (to - from == 1) {
                drop[from] = true;
                return;
            }
            const std::size_t mid = from + (to - from) / 2;
            groupTest(from, mid);
            groupTest(mid, to);
        };
        if (test)
            groupTest(0, m_candidates.size());
        // Without `test` no group is tested, so this branch can only fail after group tests, once
        // the 4000-test cap is exceeded.
        if (tests > 4000) {
            error = "계산이 단가에 비례하지 않는 줄이 너무 많아 목표금액을 맞출 수 없습니다";
            return false;
        }
        std::vector<Candidate> kept;
        for (std::size_t i = 0; i < m_candidates.size(); ++i)
            if (!drop[i])
                kept.push_back(m_candidates[i]);
        m_candidates.swap(kept);
        // Everything the search does not move: e.g. a present total of 10,000,000 with kept
        // candidate amounts of 6,000,000 leaves 4,000,000, which the model holds fixed and the
        // proof in Finish checks.
        m_constant = present.grandTotal;
        for (const Candidate& c : m_candidates)
            m_constant -= Amount(c.quantity, c.oldPrice);
        m_order.resize(m_candidates.size());
        for (std::size_t i = 0; i < m_order.size(); ++i)
            m_order[i] = i;
        // Sets the order in which CloseGap and ExactFinish visit lines so it is not statement
        // order; the fixed seed makes repeated runs on the same statement give the same plan.
        std::mt19937 random(20240611u);
        std::shuffle(m_order.begin(), m_order.end(), random);
        return true;
    }

    AdjustProposal Propose(long double target)
    {
        AdjustProposal proposal;
        proposal.presentTotal = m_present.grandTotal;
        proposal.target = target;
        proposal.adjustableLines = AdjustableLines();

        // Ratio 1 keeps every old price, so this state is the present statement as the model sees
        // it.
        State unchanged = RatioState(1);
        if (unchanged.total == target) {
            Finish(proposal, unchanged, target);
            return proposal;
        }
        // The common ratio, found the quick way first: the total is nearly linear in the ratio, so
        // a few steps along its slope land within reach of the small changes.
        const long double slope = unchanged.total - m_constant;
        if (slope > 0) {
            long double ratio = (target - m_constant) / slope;
            long double reach = 0;
            for (const Candidate& c : m_candidates)
                reach += c.quantity * static_cast<long double>(c.budget > 0 ? 1 : 0);
            for (int step = 0; step < 8 && ratio > 0; ++step) {
                const long double total = RatioTotal(ratio);
                if (total == target) {
                    Finish(proposal, RatioState(ratio), target);
                    return proposal;
                }
                if (std::fabs(target - total) <= reach / 2) {
                    State s = RatioState(ratio);
                    CloseGap(s, target);
                    if (s.total == target) {
                        Finish(proposal, s, target);
                        return proposal;
                    }
                    // CloseGap did not hit the target from this ratio, so the exact bisection
                    // below takes over.
                    break;
                }
                ratio += (target - total) / slope;
            }
        }
        // The common ratio exactly: the largest total not above the target and the smallest not
        // below, each brought as near as the limits allow.
        long double lo = 0, hi = 1;
        // A ratio of 0 sets every candidate price to 0, so the lower bracket starts at m_constant;
        // when the present total is below the target, hi doubles until it reaches the target or
        // 1e6.
        long double loTotal = RatioTotal(0), hiTotal = unchanged.total;
        if (unchanged.total < target) {
            lo = 1;
            loTotal = unchanged.total;
            hi = 2;
            while ((hiTotal = RatioTotal(hi)) < target && hi < 1e6L) {
                lo = hi;
                loTotal = hiTotal;
                hi *= 2;
            }
        }
        long double exact = -1;
        // Bisection over a total that jumps in whole-won steps: it stops on an exact hit, after
        // 200 halvings, or when mid can no longer fall strictly between lo and hi.
        for (int i = 0; i < 200 && loTotal < target && hiTotal > target; ++i) {
            const long double mid = lo + (hi - lo) / 2;
            if (mid <= lo || mid >= hi)
                break;
            const long double t = RatioTotal(mid);
            if (t < target) {
                lo = mid;
                loTotal = t;
            } else if (t > target) {
                hi = mid;
                hiTotal = t;
            } else {
                exact = mid;
                break;
            }
        }
        // A bracket end may equal the target even when the loop never ran, e.g. when the first
        // doubling lands on it.
        if (loTotal == target)
            exact = lo;
        if (hiTotal == target)
            exact = hi;
        if (exact >= 0) {
            Finish(proposal, RatioState(exact), target);
            return proposal;
        }
        // The nearest states on each side; if neither reaches the target exactly, they are offered
        // as plans below and above, and reached stays false.
        std::optional<State> below;
        std::optional<State> above;
        if (loTotal <= target) {
            State s = RatioState(lo);
            CloseGap(s, target);
            if (s.total == target) {
                Finish(proposal, s, target);
                return proposal;
            }
            below = std::move(s);
        }
        if (hiTotal >= target) {
            State s = RatioState(hi);
            CloseGap(s, target);
            if (s.total == target) {
                Finish(proposal, s, target);
                return proposal;
            }
            above = std::move(s);
        }
        // A plan whose proving calculation fails, or one that breaks the amount limit, is left out
        // and its error is dropped.
        if (below) {
            std::string error;
            AdjustPlan plan = MakePlan(*below, error);
            if (error.empty())
                proposal.below = std::move(plan);
        }
        if (above) {
            std::string error;
            AdjustPlan plan = MakePlan(*above, error);
            if (error.empty())
                proposal.above = std::move(plan);
        }
        return proposal;
    }

private:
    bool Adjustable(const PlannerLine& l, Candidate& c) const
    {
        // Lines marked "*" in the fixed-price field keep their price.
        if (l.fixed == "*")
            return false;
        if (ClassifyLine(l.level, l.nextLevel, l.quantity, ' ') != LineKind::Item)
            return false;
        // Lines at level "0" take part only when the scope asks for it.
        if (l.level == '0' && !m_scope.levelZero)
            return false;
        // Only lines with a positive quantity and a positive whole-won price can change, which
        // also keeps ScaleShares from dividing by zero.
        if (!(l.quantity > 0) || !WholeWon(l.price, c.oldPrice) || c.oldPrice <= 0)
            return false;
        c.recno = l.recno;
        c.seq = l.seq;
        c.quantity = l.quantity;
        c.readLabour = l.labour;
        c.readExpense = l.expense;
        std::int64_t m = 0, la = 0, e = 0;
        c.split = (l.labour != 0 || l.expense != 0) && WholeWon(l.material, m) && WholeWon(l.labour, la) &&
                  WholeWon(l.expense, e) && m >= 0 && la >= 0 && e >= 0 && m + la + e == c.oldPrice;
        if (c.split) {
            c.material = m;
            c.labour = la;
            c.expense = e;
        }
        const long double limit = std::max<long double>(0, m_scope.limitPercent);
        // Example: price 12,345 at a 3 % limit gives 370.35, so a budget of 370; the 1e-9 keeps
        // exact products like 1,000 × 3 / 100 from landing just under 30 and flooring to 29.
        c.budget = static_cast<std::int64_t>(std::floor(static_cast<long double>(c.oldPrice) * limit / 100 + 1e-9L));
        return true;
    }

    long double RatioTotal(long double ratio) const
    {
        long double total = m_constant;
        for (const Candidate& c : m_candidates)
            total += Amount(c.quantity, RatioPrice(c.oldPrice, ratio));
        return total;
    }

    State RatioState(long double ratio) const
    {
        State s;
        s.total = m_constant;
        s.price.resize(m_candidates.size());
        s.nudge.assign(m_candidates.size(), 0);
        for (std::size_t i = 0; i < m_candidates.size(); ++i) {
            // Ratio 1 takes the old prices as they are, without going through rounding.
            s.price[i] = ratio == 1 ? m_candidates[i].oldPrice : RatioPrice(m_candidates[i].oldPrice, ratio);
            s.total += Amount(m_candidates[i].quantity, s.price[i]);
        }
        return s;
    }

    // Room left on candidate i for a change of `step` won (either sign) more.
    bool Allowed(const State& s, std::size_t i, std::int64_t step) const
    {
        const std::int64_t nudge = s.nudge[i] + step;
        // Also keeps every price at 1 won or more; with a 0 % limit no line can take any small
        // change at all.
        return nudge >= -m_candidates[i].budget && nudge <= m_candidates[i].budget && s.price[i] + step >= 1;
    }

    long double Delta(const State& s, std::size_t i, std::int64_t step) const
    {
        const Candidate& c = m_candidates[i];
        return Amount(c.quantity, s.price[i] + step) - Amount(c.quantity, s.price[i]);
    }

    void Move(State& s, std::size_t i, std::int64_t step, long double delta) const
    {
        s.price[i] += step;
        s.nudge[i] += step;
        s.total += delta;
    }

    // Moves the total toward the target: rounds over all lines, each taking its share of the gap,
    // then an exact finish by one, two or three single changes.
    void CloseGap(State& s, long double target) const
    {
        // Each round splits the gap evenly over the lines that can still move toward it, stopping
        // after 1000 rounds or once a round moves nothing.
        for (int round = 0; round < 1000 && s.total != target; ++round) {
            const long double gap = target - s.total;
            const int sign = gap > 0 ? 1 : -1;
            std::size_t eligible = 0;
            for (std::size_t i = 0; i < m_candidates.size(); ++i)
                if (Allowed(s, i, sign))
                    ++eligible;
            if (eligible == 0)
                break;
            const long double share = std::fabs(gap) / static_cast<long double>(eligible);
            bool progress = false;
            for (std::size_t i : m_order) {
                const long double left = std::fabs(target - s.total);
                if (left == 0)
                    break;
                if (!Allowed(s, i, sign))
                    continue;
                const Candidate& c = m_candidates[i];
                // Room in the gap's direction: with budget 370, nudge -100 and an upward gap, 470
                // won remain.
                const std::int64_t room = c.budget - sign * s.nudge[i];
                // Example: a gap of +5,000 over 10 eligible lines gives a share of 500; a line
                // with quantity 20 takes 25 won, moving its amount by 500.
                std::int64_t t = std::clamp<std::int64_t>(static_cast<std::int64_t>(share / c.quantity), 1, room);
                if (sign < 0)
                    t = std::min<std::int64_t>(t, s.price[i] - 1);
                long double delta = 0;
                // Shrinks the change until its amount no longer overshoots the remaining gap,
                // first jumping to the whole won that fits it.
                while (t > 0) {
                    delta = Delta(s, i, sign * t);
                    if (std::fabs(delta) <= left)
                        break;
                    const std::int64_t fit = static_cast<std::int64_t>(left / c.quantity);
                    t = std::min(t - 1, fit);
                }
                // A one-won change on a small quantity can vanish once the amount is cut to whole
                // won, so that line is skipped.
                if (t <= 0 || delta == 0)
                    continue;
                Move(s, i, sign * t, delta);
                progress = true;
            }
            if (!progress)
                break;
        }
        if (s.total != target)
            ExactFinish(s, target);
    }

    struct Step {
        std::size_t line;
        std::int64_t step;
        long double delta;
    };

    void ExactFinish(State& s, long double target) const
    {
        // First a single line: each line tries changes within two won of gap / quantity, because
        // the cut to whole won makes the exact change uncertain.
        const long double gap = target - s.total;
        // One line: the change whose amount is the gap.
        for (std::size_t i : m_order) {
            const long double q = m_candidates[i].quantity;
            const std::int64_t guess = static_cast<std::int64_t>(std::llround(gap / q));
            for (std::int64_t t = guess - 2; t <= guess + 2; ++t) {
                if (t == 0 || !Allowed(s, i, t))
                    continue;
                const long double d = Delta(s, i, t);
                if (d == gap) {
                    Move(s, i, t, d);
                    return;
                }
            }
        }
        // Two or three lines, each changed by a few won.
        constexpr std::size_t kPool = 4096;
        constexpr std::size_t kTriple = 96;
        std::vector<Step> steps;
        std::unordered_map<long long, std::vector<std::size_t>> byDelta;
        for (std::size_t n = 0; n < m_order.size() && n < kPool; ++n) {
            const std::size_t i = m_order[n];
            for (std::int64_t t = -3; t <= 3; ++t) {
                if (t == 0 || !Allowed(s, i, t))
                    continue;
                const long double d = Delta(s, i, t);
                if (d == 0)
                    continue;
                // Up to three entries per delta, so find can still return one when the line of the
                // first and of the second change must both be skipped.
                auto& list = byDelta[static_cast<long long>(d)];
                if (list.size() < 3) {
                    list.push_back(steps.size());
                    steps.push_back({i, t, d});
                } else if (n < kTriple) {
                    steps.push_back({i, t, d}); // kept for the first two places of a triple
                }
            }
        }
        auto find = [&](long double want, std::size_t a, std::size_t b) -> const Step* {
            const auto it = byDelta.find(static_cast<long long>(want));
            // The key is the delta cut to an integer, so the requested value must equal it
            // exactly; a fractional want never matches.
            if (it == byDelta.end() || static_cast<long double>(it->first) != want)
                return nullptr;
            for (std::size_t k : it->second)
                if (steps[k].line != a && steps[k].line != b)
                    return &steps[k];
            return nullptr;
        };
        const std::size_t none = static_cast<std::size_t>(-1);
        // Any step whose partner supplies the rest of the gap from another line closes it with two
        // changes.
        for (const Step& first : steps)
            if (const Step* second = find(gap - first.delta, first.line, none)) {
                const Step a = first, b = *second;
                Move(s, a.line, a.step, a.delta);
                Move(s, b.line, b.step, b.delta);
                return;
            }
        std::vector<const Step*> early;
        for (const Step& st : steps)
            if (const auto end = m_order.begin() + static_cast<std::ptrdiff_t>(std::min(kTriple, m_order.size()));
                std::find(m_order.begin(), end, st.line) != end)
                early.push_back(&st);
        // When no pair or triple fits, the state stays short of the target and the caller keeps it
        // as the nearest plan.
        for (const Step* first : early)
            for (const Step* second : early) {
                if (second->line == first->line)
                    continue;
                if (const Step* third = find(gap - first->delta - second->delta, first->line, second->line)) {
                    const Step a = *first, b = *second, c = *third;
                    Move(s, a.line, a.step, a.delta);
                    Move(s, b.line, b.step, b.delta);
                    Move(s, c.line, c.step, c.delta);
                    return;
                }
            }
    }

    // Lines whose price did not move produce no change; when any line breaks the amount limit, the
    // plan comes back with an error and its changes only partly filled.
    AdjustPlan MakePlan(const State& s, std::string& error) const
    {
        AdjustPlan plan;
        plan.projectType = m_projectType;
        std::vector<CalculationSnapshot::PriceOverride> overrides;
        for (std::size_t i = 0; i < m_candidates.size(); ++i) {
            const Candidate& c = m_candidates[i];
            if (s.price[i] == c.oldPrice)
                continue;
            PriceChange change;
            change.subWork = c.subWork;
            change.line = c.line;
            change.recno = c.recno;
            change.seq = c.seq;
            change.quantity = c.quantity;
            change.split = c.split;
            change.oldPrice = static_cast<long double>(c.oldPrice);
            change.price = static_cast<long double>(s.price[i]);
            if (c.split) {
                std::int64_t m = 0, l = 0, e = 0;
                ScaleShares(c, s.price[i], m, l, e);
                change.material = static_cast<long double>(m);
                change.labour = static_cast<long double>(l);
                change.expense = static_cast<long double>(e);
            } else {
                // A line priced as one puts the whole price into material and keeps its labour and
                // expense as read.
                change.material = change.price;
            }
            const long double amount = static_cast<long double>(c.quantity) * change.price;
            if (amount > kAmountLimit || amount < -kAmountLimit) {
                error = amount > 0 ? kAmountOverLimitText : kAmountUnderLimitText;
                return plan;
            }
            // A price as one leaves F_LA0 and F_EQ0 as they are, as price entry does.
            overrides.push_back({c.subWork, c.line, change.price, change.material,
                                 c.split ? change.labour : c.readLabour, c.split ? change.expense : c.readExpense});
            plan.changes.push_back(change);
        }
        // The proof: the real calculation run with the new prices, whose total decides whether the
        // plan is kept.
        const CalculationSnapshot::Outcome outcome = m_snapshot->Compute(overrides);
        if (!outcome.ok) {
            error = outcome.error;
            return plan;
        }
        plan.total = outcome.grandTotal;
        // Rows follow m_subWorks in order, so a change's subWork index addresses its row directly
        // below.
        for (std::size_t k = 0; k < m_subWorks.size(); ++k) {
            SubWorkAdjust row;
            row.info = m_subWorks[k];
            row.present = m_present.subWorkTotals[k];
            row.adjusted = outcome.subWorkTotals[k];
            plan.subWorks.push_back(row);
        }
        for (const PriceChange& c : plan.changes) {
            SubWorkAdjust& row = plan.subWorks[c.subWork];
            ++row.linesChanged;
            const long double won = c.price - c.oldPrice;
            // Example: old 1,000 and new 1,030 give 30 won and 3 %; each sub-work keeps the change
            // that is largest in absolute value.
            const long double percent = won * 100 / c.oldPrice;
            if (std::fabs(percent) > std::fabs(row.largestPercent))
                row.largestPercent = percent;
            if (std::fabs(won) > std::fabs(row.largestWon))
                row.largestWon = won;
        }
        return plan;
    }

    void Finish(AdjustProposal& proposal, const State& s, long double target) const
    {
        std::string error;
        AdjustPlan plan = MakePlan(s, error);
        if (!error.empty()) {
            proposal.error = error;
            return;
        }
        // The model left a gap the calculation does not confirm; this error ends with
        // kProofDiffers, which sets off calibration in ProposeTargetAdjust.
        if (plan.total != target) {
            proposal.error = "계산 결과(" + FormatGroupedWon(plan.total) + ")" + kProofDiffers;
            return;
        }
        proposal.reached = true;
        proposal.plan = std::move(plan);
    }

    std::string m_projectType;
    AdjustScope m_scope;
    std::vector<SubWorkInfo> m_subWorks;
    std::unique_ptr<CalculationSnapshot> m_snapshot;
    std::vector<Candidate> m_candidates;
    std::vector<std::size_t> m_order;
    CalculationSnapshot::Outcome m_present;
    long double m_constant = 0;
};

bool ScopeSubWorks(store::TOrvTable& table, const std::string& projectType, const AdjustScope& scope,
                   std::vector<SubWorkInfo>& chosen, std::string& error)
{
    const std::vector<SubWorkInfo> all = ListSubWorks(table, projectType);
    // A single-work project, or a scope without parts, takes every sub-work listed.
    if (IsSingleWork(projectType) || scope.parts.empty()) {
        chosen = all;
    } else {
        // Every requested code must exist; the first unknown one stops with an error.
        for (const std::string& code : scope.parts)
            if (std::none_of(all.begin(), all.end(), [&](const SubWorkInfo& s) { return s.code == code; })) {
                error = "세부공사 " + code + "이(가) 없습니다";
                return false;
            }
        // The chosen list keeps the table's order, and a code requested twice is still chosen
        // once.
        for (const SubWorkInfo& s : all)
            if (std::find(scope.parts.begin(), scope.parts.end(), s.code) != scope.parts.end())
                chosen.push_back(s);
    }
    if (chosen.empty()) {
        error = "조정할 세부공사가 없습니다";
        return false;
    }
    return true;
}

} // namespace

long double ChangePercent(const SubWorkAdjust& row)
{
    // A present total of zero gives 0 instead of dividing; e.g. 2,000,000 adjusted to 1,940,000
    // gives -3.
    return row.present == 0 ? 0 : (row.adjusted - row.present) * 100 / row.present;
}

std::vector<SubWorkInfo> ListSubWorks(store::TOrvTable& table, const std::string& projectType)
{
    // A single-work project has one entry with a default SubWorkInfo.
    if (IsSingleWork(projectType))
        return {SubWorkInfo{}};
    // Leaves the table filtered to the 총괄집계 lines; the function does not restore the previous
    // view.
    if (!SetViewFilter(table, "1", std::string(), projectType))
        throw store::StoreError(table.Table().Path() + ": 총괄집계 줄을 고를 수 없습니다");
    store::WorkArea& area = table.Table().Area();
    const int part = RequireField(area, store::F_PART);
    const int des = RequireField(area, store::F_DES);
    std::vector<SubWorkInfo> list;
    for (area.GoTop(); !area.Eof(); area.Skip(1)) {
        const std::string p = TrimmedText(area.FieldBytes(part));
        // Only part codes of exactly two characters after trimming name a sub-work, and the code
        // kept is the second character: "U1" gives "1".
        if (p.size() != 2)
            continue;
        list.push_back({p.substr(1, 1), std::string(TrimmedText(area.FieldBytes(des)))});
    }
    return list;
}

bool TargetFromRates(const std::string& baseWon, const std::string& assessmentPercent, const std::string& bidPercent,
                     long double& target)
{
    // Target = ceiling of base × assessment % × bid %, computed exactly on the scaled decimal
    // integers.
    Wide base = 0, a = 0, b = 0;
    int sb = 0, sa = 0, sbid = 0;
    // The scales together may not exceed 24, which keeps the denominator below 10^28.
    if (!ParseDecimal(baseWon, base, sb) || !ParseDecimal(assessmentPercent, a, sa) ||
        !ParseDecimal(bidPercent, b, sbid) || sb + sa + sbid > 24)
        return false;
    if (base > static_cast<Wide>(999999999999LL) * Power10(sb))
        return false;
    // Example: "100,000,000", "98.5" and "87.745" give 10^8 × 985 × 87,745 over 10 × 1,000 ×
    // 10,000 × 10^4, which is exactly 86,428,825.
    return CeilingToWon(base * a * b, Power10(sb) * Power10(sa) * Power10(sbid) * 10000, target);
}

bool TargetFromPercent(long double present, const std::string& percent, long double& target)
{
    Wide p = 0;
    int scale = 0;
    std::int64_t won = 0;
    // The present total must be whole won and not negative, and the percent may have at most 20
    // decimals.
    if (!ParseDecimal(percent, p, scale) || scale > 20 || !WholeWon(static_cast<double>(present), won) || won < 0)
        return false;
    // Example: present 86,428,825 and "99.5" give 86,428,825 × 995 / 1,000 = 85,996,680.875, which
    // rounds up to 85,996,681.
    return CeilingToWon(static_cast<Wide>(won) * p, Power10(scale) * 100, target);
}

bool PresentTotal(store::TOrvTable& table, const std::string& projectType, const AdjustScope& scope,
                  long double& total, std::string& error)
{
    std::vector<SubWorkInfo> chosen;
    if (!ScopeSubWorks(table, projectType, scope, chosen, error))
        return false;
    std::vector<std::string> codes;
    for (const SubWorkInfo& s : chosen)
        codes.push_back(s.code);
    // Calculates the chosen sub-works with no price overrides, so the result is the total as it
    // stands.
    const CalculationSnapshot snapshot(table, projectType, codes);
    const CalculationSnapshot::Outcome outcome = snapshot.Compute({});
    if (!outcome.ok) {
        error = outcome.error;
        return false;
    }
    total = outcome.grandTotal;
    return true;
}

AdjustProposal ProposeTargetAdjust(store::TOrvTable& table, const std::string& projectType, long double target,
                                   const AdjustScope& scope)
{
    AdjustProposal proposal;
    proposal.target = target;
    if (target > kAmountLimit) {
        proposal.error = kAmountOverLimitText;
        return proposal;
    }
    if (target < -kAmountLimit) {
        proposal.error = kAmountUnderLimitText;
        return proposal;
    }
    // Also refuses NaN, since NaN differs from its own truncation.
    if (target != std::trunc(target) || target <= 0) {
        proposal.error = "목표금액은 0보다 큰 원 단위 금액이어야 합니다";
        return proposal;
    }
    // Written as !(>= 0) so a NaN limit is refused too.
    if (!(scope.limitPercent >= 0) || scope.limitPercent > 100) {
        proposal.error = "한 줄의 변경 한도는 0에서 100 % 사이여야 합니다";
        return proposal;
    }
    std::vector<SubWorkInfo> chosen;
    if (!ScopeSubWorks(table, projectType, scope, chosen, proposal.error))
        return proposal;
    Planner planner(table, projectType, scope, chosen);
    const CalculationSnapshot::Outcome present = planner.Present();
    if (!present.ok) {
        proposal.error = present.error;
        return proposal;
    }
    // Lines the calculation does not count one for one (their amount goes nowhere, or is
    // multiplied) are looked for only when the proof shows that the first search met one.
    std::string error;
    // Without group tests Calibrate always succeeds, so its result is not checked; every candidate
    // is first taken to count one for one.
    planner.Calibrate(present, false, error);
    AdjustProposal first = planner.Propose(target);
    // Only a proof that missed the target justifies the costly group tests; success and every
    // other error are returned as they are.
    if (first.error.empty() || first.error.find(kProofDiffers) == std::string::npos)
        return first;
    if (!planner.Calibrate(present, true, error)) {
        proposal.error = error;
        proposal.presentTotal = present.grandTotal;
        return proposal;
    }
    // The second search runs on the kept candidates and a new constant.
    return planner.Propose(target);
}

AdjustResult ApplyTargetAdjust(store::TOrvTable& table, const std::string& memPath, const AdjustPlan& plan,
                               const BeforeFirstWrite& beforeFirstWrite)
{
    AdjustResult result;
    try {
        store::WorkArea& area = table.Table().Area();
        const int pric = RequireField(area, store::F_PRIC), ma0 = RequireField(area, store::F_MA0),
                  la0 = RequireField(area, store::F_LA0), eq0 = RequireField(area, store::F_EQ0);
        // Every value is checked before the first write.
        for (const PriceChange& c : plan.changes) {
            const long double amount = static_cast<long double>(c.quantity) * c.price;
            if (amount > kAmountLimit || amount < -kAmountLimit) {
                result.error = amount > 0 ? kAmountOverLimitText : kAmountUnderLimitText;
                return result;
            }
            for (const auto& [field, value] : {std::pair{pric, c.price}, std::pair{ma0, c.material},
                                               std::pair{la0, c.labour}, std::pair{eq0, c.expense}}) {
                const store::DbfField& f = area.Fields()[static_cast<std::size_t>(field)];
                if (!FitsNumericField(f, value)) {
                    result.error = DoesNotFitText(f, value);
                    return result;
                }
            }
        }
        // The hook may stop the apply with its own error, still before the first write.
        if (beforeFirstWrite && !beforeFirstWrite(result.error))
            return result;
        // Clears the filter so Go can reach each changed line, wherever it lies in the view.
        table.Apollo().Query(std::string());
        for (const PriceChange& c : plan.changes) {
            area.Go(c.recno);
            area.SetNumber(pric, static_cast<double>(c.price));
            area.SetNumber(ma0, static_cast<double>(c.material));
            // A line priced as one gets only its price and material written; its labour and
            // expense stay as stored.
            if (c.split) {
                area.SetNumber(la0, static_cast<double>(c.labour));
                area.SetNumber(eq0, static_cast<double>(c.expense));
            }
            area.Post();
        }
        area.Commit();
        // By this point the prices are committed; each chosen sub-work is now filtered and
        // recalculated with CalculateStatement, which stores the amounts.
        for (const SubWorkAdjust& s : plan.subWorks) {
            if (!SetViewFilter(table, "2", s.info.code, plan.projectType)) {
                result.error = "세부공사 " + s.info.code + "의 줄을 고를 수 없습니다";
                return result;
            }
            CalculationSettings settings;
            settings.projectType = plan.projectType;
            settings.partCode = s.info.code;
            settings.memPath = memPath;
            const CalculationResult calc = CalculateStatement(table, settings);
            if (!calc.ok) {
                result.error = calc.error.empty() ? std::string("계산 결과를 저장하지 못했습니다") : calc.error;
                return result;
            }
            // Holds the grand total from the last sub-work calculated, which is the value compared
            // with the preview.
            result.total = calc.grandTotal;
        }
        // A recalculated total that differs from the proved preview is reported as an error, with
        // both amounts in it.
        if (result.total != plan.total) {
            result.error = "계산한 총입찰금액 " + FormatGroupedWon(result.total) + "이(가) 미리보기의 " +
                           FormatGroupedWon(plan.total) + "과(와) 다릅니다";
            return result;
        }
        result.ok = true;
    } catch (const store::StoreError& error) {
        result.error = error.what();
    }
    return result;
}

} // namespace statement
