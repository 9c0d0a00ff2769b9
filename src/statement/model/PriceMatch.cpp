/*
 * Builds the keys and the review list for prices taken from outside the statement, then writes the
 * chosen ones. A key is made by decoding each UTF-8 code point, dropping blanks and folding
 * full-width forms. ReadStatementLines walks the sub-work lines in F_PS order and records each
 * line's key, present price and whether it may be priced. BuildReview indexes those lines by key
 * and by part plus sequence, sends each source row to its lines, merges their alternatives and
 * picks a status. ApplyProposals checks every ticked line first, then posts each one uncommitted
 * and commits the table once.
 */
#include "statement/model/PriceMatch.h"

#include "statement/model/FieldFit.h"
#include "statement/model/LineKind.h"
#include "statement/model/NumberFunctions.h"
#include "statement/model/PriceEntry.h"
#include "statement/model/TablePlace.h"

#include "store/BidTable.h"
#include "store/Cp949.h"
#include "store/FilePath.h"
#include "store/StoreError.h"
#include "store/TOrvTable.h"

#include <algorithm>
#include <map>
#include <unordered_map>

namespace statement {

namespace {

// Between the three texts of a key: a control character no name, 규격 or unit holds.
constexpr char kKeySeparator = '\x1f';

// Decodes one UTF-8 character at s[i]; on an invalid sequence gives the byte itself and length 1.
char32_t NextCodePoint(std::string_view s, std::size_t i, std::size_t& length)
{
    const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(s[k]); };
    const unsigned char b0 = byte(i);
    length = 1;
    int more = 0;
    char32_t cp = b0;
    // Lead bytes C2..DF start two-byte sequences, E0..EF three-byte and F0..F4 four-byte ones.
    // Each branch keeps the lead's payload bits for the shifts below.
    if (b0 >= 0xC2 && b0 <= 0xDF) {
        more = 1;
        cp = b0 & 0x1F;
    } else if (b0 >= 0xE0 && b0 <= 0xEF) {
        more = 2;
        cp = b0 & 0x0F;
    } else if (b0 >= 0xF0 && b0 <= 0xF4) {
        more = 3;
        cp = b0 & 0x07;
    } else {
        // ASCII comes back as itself. A stray continuation byte, C0, C1 or F5..FF gives the
        // 0xFFFFFFFF marker with length 1.
        return b0 < 0x80 ? cp : 0xFFFFFFFF;
    }
    // The sequence would run past the end of the text, so it is treated as invalid.
    if (i + static_cast<std::size_t>(more) >= s.size())
        return 0xFFFFFFFF;
    // Each continuation byte must be 10xxxxxx and adds six bits. For "가", EA B0 80 gives 0x0A,
    // then 0x2B0, then 0xAC00, with length 3.
    for (int k = 1; k <= more; ++k) {
        const unsigned char b = byte(i + static_cast<std::size_t>(k));
        if ((b & 0xC0) != 0x80)
            return 0xFFFFFFFF;
        cp = (cp << 6) | (b & 0x3F);
    }
    length = static_cast<std::size_t>(more) + 1;
    return cp;
}

// This is the reverse of NextCodePoint. 0xAC00 goes back to EA B0 80, so a valid character
// survives folding byte for byte unless FoldWidth changed it.
void AppendUtf8(std::string& out, char32_t cp)
{
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (cp >> 18));
        out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

bool IsBlank(char32_t cp)
{
    return cp == U' ' || cp == U'\t' || cp == U'\n' || cp == U'\r' || cp == 0xA0 || cp == 0x3000;
}

// Full-width forms to their ordinary counterparts: FF01..FF5E are ASCII 21..7E; FFE0..FFE6 are
// ¢ £ ¬ ¯ ¦ ¥ ₩.
char32_t FoldWidth(char32_t cp)
{
    // Full-width ASCII shifts down by a constant offset, for example Ａ 0xFF21 - 0xFF01 + 0x21 =
    // 0x41 'A'.
    if (cp >= 0xFF01 && cp <= 0xFF5E)
        return cp - 0xFF01 + 0x21;
    static constexpr char32_t kSigns[] = {0xA2, 0xA3, 0xAC, 0xAF, 0xA6, 0xA5, 0x20A9};
    // The seven full-width signs are looked up by their offset from 0xFFE0, so 0xFFE6 takes
    // kSigns[6].
    if (cp >= 0xFFE0 && cp <= 0xFFE6)
        return kSigns[cp - 0xFFE0];
    return cp;
}

void AppendFolded(std::string& out, std::string_view text)
{
    for (std::size_t i = 0; i < text.size();) {
        std::size_t length = 1;
        const char32_t cp = NextCodePoint(text, i, length);
        // An invalid byte is copied raw and only one byte is consumed. The next byte is then tried
        // as a fresh lead.
        if (cp == 0xFFFFFFFF)
            out += text[i];
        else if (!IsBlank(cp))
            AppendUtf8(out, FoldWidth(cp));
        i += length;
    }
}

std::string Grouped(long double x)
{
    return FormatNumber(0, 0, x);
}

std::string LineName(const std::string& part, long seq)
{
    // The part is trimmed before the sequence is appended. A part "U1 " with sequence 12 gives "U1
    // 12번".
    return TrimmedText(part) + " " + std::to_string(seq) + "번";
}

// The field values of the current record as UTF-8, trimmed.
bool Utf8Field(const store::WorkArea& area, int field, std::string& out)
{
    // Returns false when the bytes are not CP949, leaving `out` untouched. The caller then names
    // the line in its error.
    const std::optional<std::string> text = cp949::ToUtf8(area.FieldBytes(field));
    if (!text)
        return false;
    out = TrimmedText(*text);
    return true;
}

bool OrderByPartAndSequence(store::TOrvTable& table)
{
    store::TApollo& apollo = table.Apollo();
    // The empty query lifts any filter so every record is visited. The F_PS tag is then found by a
    // case-insensitive name search over the 1-based tag list.
    if (!apollo.Query(""))
        return false;
    const store::WorkArea& area = table.Table().Area();
    for (int i = 1; i <= area.TagCount(); ++i)
        if (store::EqualsNoCase(area.TagName(i), store::kTagPS))
            return apollo.SetOrder(i);
    // There is no tag named kTagPS, so the caller reports that the index cannot be used.
    return false;
}

} // namespace

std::string MatchKey(std::string_view name, std::string_view size, std::string_view unit)
{
    std::string key;
    // The reserve covers the three texts and the two separators. Dropped blanks and folded
    // full-width letters only shrink the result.
    key.reserve(name.size() + size.size() + unit.size() + 2);
    AppendFolded(key, name);
    key += kKeySeparator;
    AppendFolded(key, size);
    key += kKeySeparator;
    AppendFolded(key, unit);
    return key;
}

std::optional<std::string> MatchKeyCp949(std::string_view des, std::string_view size, std::string_view unit)
{
    const std::optional<std::string> n = cp949::ToUtf8(des);
    const std::optional<std::string> s = cp949::ToUtf8(size);
    const std::optional<std::string> u = cp949::ToUtf8(unit);
    // If any one of the three fields is not CP949, there is no key at all. The blank padding of
    // the fields disappears in MatchKey because spaces are blanks.
    if (!n || !s || !u)
        return std::nullopt;
    return MatchKey(*n, *s, *u);
}

bool PriceValue::SamePrice(const PriceValue& other) const
{
    // A split price never equals a single one, even with the same total. Unit 3000 and
    // 1000/1000/1000 differ here, and labels are not compared.
    if (split != other.split)
        return false;
    if (split)
        return material == other.material && labour == other.labour && expense == other.expense;
    return unit == other.unit;
}

std::string PriceText(const PriceValue& value)
{
    if (!value.split)
        return Grouped(value.unit);
    return "재 " + Grouped(value.material) + " / 노 " + Grouped(value.labour) + " / 경 " + Grouped(value.expense);
}

bool ReadStatementLines(store::TOrvTable& table, std::vector<StatementLine>& lines, std::string& error)
{
    lines.clear();
    if (!table.IsOpen()) {
        error = "내역 파일이 열려 있지 않습니다";
        return false;
    }
    try {
        // This is created before the filter and order are changed, so the place it holds is the
        // caller's.
        TablePlace place(table);
        if (!OrderByPartAndSequence(table)) {
            error = "내역 파일의 색인(F_PS)을 쓸 수 없습니다";
            return false;
        }
        store::WorkArea& area = table.Table().Area();
        const int fPart = RequireField(area, store::F_PART);
        const int fSeq = RequireField(area, store::F_SEQ);
        const int fDes = RequireField(area, store::F_DES);
        const int fSize = RequireField(area, store::F_SIZE);
        const int fUnit = RequireField(area, store::F_QUNIT);
        const int fPric = RequireField(area, store::F_PRIC);
        const int fMa0 = RequireField(area, store::F_MA0);
        const int fLa0 = RequireField(area, store::F_LA0);
        const int fEq0 = RequireField(area, store::F_EQ0);
        const int f3sw = RequireField(area, store::F_3SW);
        lines.reserve(area.RecCount());
        for (area.GoTop(); !area.Eof(); area.Skip(1)) {
            const std::string_view part = area.FieldBytes(fPart);
            // Only sub-work lines, whose F_PART starts with 'U', are read. Headings of other parts
            // and records with an empty part are skipped.
            if (part.empty() || part[0] != 'U')
                continue;
            StatementLine line;
            line.recno = area.RecNo();
            line.part = std::string(part);
            line.seq = static_cast<long>(area.GetNumber(fSeq));
            if (!Utf8Field(area, fDes, line.name) || !Utf8Field(area, fSize, line.size) ||
                !Utf8Field(area, fUnit, line.unit)) {
                error = LineName(line.part, line.seq) + " 줄의 명칭, 규격 또는 단위가 CP949 글자가 아닙니다";
                lines.clear();
                return false;
            }
            line.key = MatchKey(line.name, line.size, line.unit);
            const double la = area.GetNumber(fLa0);
            const double eq = area.GetNumber(fEq0);
            // A line counts as split only when F_LA0 or F_EQ0 is non-zero. A line with F_MA0 500
            // and both others 0 reads as the single price F_PRIC.
            if (la != 0 || eq != 0) {
                line.present.split = true;
                line.present.material = area.GetNumber(fMa0);
                line.present.labour = la;
                line.present.expense = eq;
            } else {
                line.present.unit = area.GetNumber(fPric);
            }
            // The check runs on the record the loop stands on, in view "3". NoLine cannot arise
            // inside the loop but shares NotPriceable's handling, where F_3SW "*" still reports
            // 단가고정.
            switch (CanEnterPrice(table, "3")) {
            case EntryCheck::Allowed:
                break;
            case EntryCheck::FixedPrice:
                line.canPrice = false;
                line.whyNot = "단가고정";
                break;
            case EntryCheck::NoLine:
            case EntryCheck::NotPriceable:
                line.canPrice = false;
                line.whyNot = TrimmedText(area.FieldBytes(f3sw)) == "*" ? "단가고정" : "제목";
                break;
            }
            lines.push_back(std::move(line));
        }
        return true;
    } catch (const store::StoreError& e) {
        error = e.what();
        // On failure the list is emptied, so the caller never sees a partial statement.
        lines.clear();
        return false;
    }
}

const char* StatusText(ProposalStatus status)
{
    switch (status) {
    case ProposalStatus::Matched:
        return "일치";
    case ProposalStatus::Unmatched:
        return "일치 없음";
    case ProposalStatus::Conflict:
        return "충돌";
    case ProposalStatus::CannotPrice:
        return "입력 불가";
    }
    // This is reached only for a value outside the four enumerators.
    return "";
}

std::size_t ReviewList::Count(ProposalStatus status) const
{
    return static_cast<std::size_t>(std::count_if(proposals.begin(), proposals.end(),
                                                  [status](const PriceProposal& p) { return p.status == status; }));
}

std::size_t ReviewList::TickedCount() const
{
    // A ticked proposal that is not tickable, such as CannotPrice or one without alternatives, is
    // not counted.
    return static_cast<std::size_t>(
        std::count_if(proposals.begin(), proposals.end(), [](const PriceProposal& p) { return p.ticked && p.Tickable(); }));
}

ReviewList BuildReview(const std::vector<StatementLine>& lines, const std::vector<SourceRow>& rows)
{
    // byKey keeps every line with a given key, since several lines may share 명칭/규격/단위. In byLine,
    // emplace keeps the first line for a repeated part and sequence.
    std::unordered_map<std::string, std::vector<std::size_t>> byKey;
    std::map<std::pair<std::string, long>, std::size_t> byLine;
    byKey.reserve(lines.size());
    for (std::size_t i = 0; i < lines.size(); ++i) {
        byKey[lines[i].key].push_back(i);
        byLine.emplace(std::make_pair(TrimmedText(lines[i].part), lines[i].seq), i);
    }

    // The rows that reached each line, in source order.
    std::vector<std::vector<std::size_t>> hits(lines.size());
    std::vector<bool> rowMatched(rows.size(), false);
    for (std::size_t r = 0; r < rows.size(); ++r) {
        const SourceRow& row = rows[r];
        // A row without alternatives is ignored here and later, so it never appears in the list.
        if (row.alternatives.empty())
            continue;
        // A row that names a line matches only that line. If the line is absent, the row becomes
        // Unmatched and never falls back to its texts.
        if (!TrimmedText(row.part).empty()) {
            const auto it = byLine.find({TrimmedText(row.part), row.seq});
            if (it != byLine.end()) {
                hits[it->second].push_back(r);
                rowMatched[r] = true;
            }
            continue;
        }
        const auto it = byKey.find(MatchKey(row.name, row.size, row.unit));
        if (it == byKey.end())
            continue;
        // A text row reaches every line with its key, and each of those lines may gather rows from
        // elsewhere.
        for (std::size_t line : it->second)
            hits[line].push_back(r);
        rowMatched[r] = true;
    }

    ReviewList list;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        if (hits[i].empty())
            continue;
        const StatementLine& line = lines[i];
        PriceProposal p;
        p.recno = line.recno;
        p.part = TrimmedText(line.part);
        p.seq = line.seq;
        p.name = line.name;
        p.size = line.size;
        p.unit = line.unit;
        p.present = line.present;
        std::vector<std::string> origin; // the source of each alternative
        std::size_t offeringRows = 0;      // rows that brought a price not seen before
        // Alternatives are merged across rows, and a value already present with the same price and
        // label is skipped. Suppose two rows both offer 12,300 "단가": offeringRows is 1 and the
        // status is Matched. If the second offers 12,500, offeringRows is 2 and the status is
        // Conflict.
        for (std::size_t r : hits[i]) {
            bool newPrice = false;
            for (const PriceValue& value : rows[r].alternatives) {
                const bool known = std::any_of(p.alternatives.begin(), p.alternatives.end(),
                                               [&](const PriceValue& v) { return v.SamePrice(value) && v.label == value.label; });
                if (!known) {
                    p.alternatives.push_back(value);
                    origin.push_back(rows[r].source);
                    newPrice = true;
                }
            }
            if (!p.source.empty())
                p.source += "; ";
            p.source += rows[r].source;
            offeringRows += newPrice ? 1 : 0;
        }
        // This test comes first, so a heading or 단가고정 line hit by conflicting rows still shows as
        // CannotPrice, unticked.
        if (!line.canPrice) {
            p.status = ProposalStatus::CannotPrice;
            p.whyNot = line.whyNot;
        } else if (offeringRows > 1) {
            // Rows that offer the same price agree; rows that differ are a conflict, each price
            // named after the row it came from.
            p.status = ProposalStatus::Conflict;
            // `origin` runs parallel to `alternatives`, so each price gets the source of the row
            // that first brought it, for example "공사1 시트 12행 단가".
            for (std::size_t a = 0; a < p.alternatives.size(); ++a)
                p.alternatives[a].label = p.alternatives[a].label.empty() ? origin[a] : origin[a] + " " + p.alternatives[a].label;
        } else {
            p.status = ProposalStatus::Matched;
            // A hit always brings at least one alternative, so front() exists. Only the first
            // alternative, the default choice, is compared with the present price.
            p.ticked = !p.alternatives.front().SamePrice(p.present);
        }
        list.proposals.push_back(std::move(p));
    }
    // Unmatched rows come after all line proposals, in source order, with recno 0 and unticked.
    for (std::size_t r = 0; r < rows.size(); ++r) {
        if (rowMatched[r] || rows[r].alternatives.empty())
            continue;
        PriceProposal p;
        p.status = ProposalStatus::Unmatched;
        p.part = TrimmedText(rows[r].part);
        p.seq = rows[r].seq;
        p.name = rows[r].name;
        p.size = rows[r].size;
        p.unit = rows[r].unit;
        p.alternatives = rows[r].alternatives;
        p.source = rows[r].source;
        list.proposals.push_back(std::move(p));
    }
    return list;
}

ApplyResult ApplyProposals(store::TOrvTable& table, const ReviewList& list)
{
    ApplyResult result;
    if (!table.IsOpen()) {
        result.messages.push_back({"내역 파일이 열려 있지 않습니다", store::kCaptionError, store::MessageIcon::Error});
        return result;
    }
    std::vector<const PriceProposal*> work;
    // The work list holds pointers into `list`, which must outlive the call. A chosen index past
    // the end excludes the proposal.
    for (const PriceProposal& p : list.proposals)
        if (p.ticked && p.Tickable() && p.Chosen())
            work.push_back(&p);

    TablePlace place(table);
    store::TApollo& apollo = table.Apollo();
    if (!apollo.Query("")) {
        result.messages.push_back({"내역 파일의 필터를 풀 수 없습니다", store::kCaptionError, store::MessageIcon::Error});
        return result;
    }
    store::WorkArea& area = table.Table().Area();

    // The line of a proposal, checked to be still the one the list was built from.
    const auto goToLine = [&](const PriceProposal& p, std::string& why) {
        area.Go(p.recno);
        if (area.Eof() || TrimmedText(area.GetString(RequireField(area, store::F_PART))) != p.part ||
            static_cast<long>(area.GetNumber(RequireField(area, store::F_SEQ))) != p.seq) {
            why = "줄이 내역에 없습니다";
            return false;
        }
        if (CanEnterPrice(table, "3") != EntryCheck::Allowed) {
            why = "단가를 입력할 수 없는 줄입니다";
            return false;
        }
        return true;
    };
    // With `write` false only the check runs. With true the line is posted without committing, so
    // the batch ends in the single Commit below.
    const auto enter = [&](const PriceValue& v, bool write) {
        if (v.split)
            return write ? ApplySplitPrice(table, v.material, v.labour, v.expense, false)
                         : CheckSplitPrice(table, v.material, v.labour, v.expense);
        return write ? ApplyUnitPrice(table, v.unit, false) : CheckUnitPrice(table, v.unit);
    };

    try {
        // The first pass writes nothing; it collects every line's problems. A message text is
        // added to `messages` only once however many lines raise it.
        for (const PriceProposal* p : work) {
            std::string why;
            if (!goToLine(*p, why)) {
                result.lineErrors.push_back(LineName(p->part, p->seq) + " " + p->name + ": " + why);
                continue;
            }
            const PriceResult check = enter(*p->Chosen(), false);
            for (const store::Message& m : check.messages) {
                result.lineErrors.push_back(LineName(p->part, p->seq) + " " + p->name + ": " + m.text);
                if (std::none_of(result.messages.begin(), result.messages.end(),
                                 [&](const store::Message& k) { return k.text == m.text; }))
                    result.messages.push_back(m);
            }
        }
        if (!result.lineErrors.empty()) {
            // A failure from goToLine adds no message, so a generic one is supplied.
            if (result.messages.empty())
                result.messages.push_back({"가져온 단가를 넣을 수 없는 줄이 있습니다", store::kCaptionError,
                                           store::MessageIcon::Error});
            return result;
        }
        for (const PriceProposal* p : work) {
            std::string why;
            // The first pass already accepted this line, so the result is not rechecked.
            goToLine(*p, why);
            const PriceResult written = enter(*p->Chosen(), true);
            if (!written.written) {
                // Checked above: only a failing write of the file itself comes here.
                result.messages.insert(result.messages.end(), written.messages.begin(), written.messages.end());
                return result;
            }
            ++result.written;
        }
        // One write of the file for the whole batch.
        area.Commit();
    } catch (const store::StoreError& e) {
        result.messages.push_back({e.what(), store::kCaptionError, store::MessageIcon::Error});
        return result;
    }
    // This is set only after the Commit returned without throwing.
    result.ok = true;
    return result;
}

} // namespace statement
