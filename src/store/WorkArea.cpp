/*
 * Keeps a cursor over one open table file, in natural order (order 0, where position p holds
 * record p+1) or in the in-memory key order of one tag. A record is visible unless the deleted
 * switch hides it or the filter rejects it. With a tag and a filter, Range narrows the scan to the
 * tag span that the filter's required key prefix allows. Counts, ranges and visible-position lists
 * are cached, and up to four lists are memoised by filter, order, modification count and switches.
 * Changes are made in a record buffer (Edit or Append) and written by Post, which every move calls
 * first through PostIfEditing. The index file keeps only tag names and expressions.
 */
#include "store/WorkArea.h"

#include "store/Cp949.h"
#include "store/DecimalText.h"
#include "store/EngineSettings.h"
#include "store/FilePath.h"
#include "store/IndexTag.h"
#include "store/SaveFile.h"
#include "store/StoreError.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <fstream>
#include <set>
#include <sstream>
#include <unistd.h>

namespace store {
namespace {

// Our compound index file: a first line naming the format, then one line per tag, the tag name and
// its key expression separated by a tab. The keys themselves are built in memory when the table
// opens, so the index can never disagree with the table.
constexpr const char* kIndexMagic = "BIDINDEX 1";

// These are the aliases of all open work areas in the process; MakeAlias adds one and Close
// removes it.
std::set<std::string>& OpenAliases()
{
    static std::set<std::string> aliases;
    return aliases;
}

// Example: "price list.dbf" becomes "price list", is cut to "price li" and turned into "PRICE_LI".
// If that alias is in use, "PRICE_LI_1" is tried, then "PRICE_LI_2", so an alias can be longer
// than eight letters.
std::string MakeAlias(const std::string& path)
{
    std::string base = FileNameOf(path);
    const auto dot = base.find_last_of('.');
    if (dot != std::string::npos)
        base.erase(dot);
    base = UpperAscii(base.substr(0, 8));
    for (char& c : base)
        if (c == '~' || c == '-' || c == ' ')
            c = '_';
    std::string alias = base;
    for (int n = 1; OpenAliases().count(alias); ++n)
        alias = base + "_" + std::to_string(n);
    OpenAliases().insert(alias);
    return alias;
}

const char* IndexExtension(IndexKind kind)
{
    switch (kind) {
    case IndexKind::Ntx:
        return ".NTX";
    case IndexKind::Nsx:
        return ".NSX";
    case IndexKind::Cdx:
        break;
    }
    // Any value not matched above also falls through to ".CDX".
    return ".CDX";
}

} // namespace

WorkArea::~WorkArea()
{
    try {
        // Only StoreError is caught, so a destructor run after an explicit Close finds m_file null
        // and does nothing.
        Close();
    } catch (const StoreError&) {
        // Close() was not called by the owner; nothing left to report to.
    }
}

std::unique_ptr<WorkArea> WorkArea::Open(const std::string& path, OpenMode mode, IndexKind kind, OpenFault& fault,
                                         std::string& error)
{
    auto file = DbfFile::Open(path, mode, fault, error);
    if (!file)
        return nullptr;
    std::unique_ptr<WorkArea> area(new WorkArea);
    area->m_file = std::move(file);
    area->m_alias = MakeAlias(path);
    std::string base = FileNameOf(path);
    const auto dot = base.find_last_of('.');
    if (dot != std::string::npos)
        base.erase(dot);
    // The index sits beside the table with the table's base name: "SALES.DBF" opened as Ntx uses
    // "SALES.NTX".
    area->m_indexPath = ResolvePath(DirectoryOf(path), base + IndexExtension(kind));
    // This all-space record stands for the end-of-file record, and it is also the start of an
    // appended record, whose blank first byte marks it as not deleted.
    area->m_blank.assign(static_cast<std::size_t>(area->m_file->RecordLength()), ' ');
    area->ReadIndexFile();
    area->GoTop();
    return area;
}

// The read is all or nothing: a missing file, a wrong first line, a line without a tab, an
// expression that does not compile, or a key that is not text makes it return with m_tags
// untouched.
void WorkArea::ReadIndexFile()
{
    std::ifstream in(m_indexPath);
    std::string line;
    if (!in || !std::getline(in, line) || line != kIndexMagic)
        return;
    std::vector<std::unique_ptr<IndexTag>> tags;
    while (std::getline(in, line)) {
        const auto tab = line.find('\t');
        if (tab == std::string::npos)
            return;
        std::string error;
        auto key = Expression::Compile(line.substr(tab + 1), Fields(), error);
        if (!key || key->ResultType() != Expression::Type::Text)
            return;
        tags.push_back(std::make_unique<IndexTag>(line.substr(0, tab), std::move(key)));
    }
    m_tags = std::move(tags);
}

// The whole tag list is written again each time; on failure, the error names the index path and
// the reason from WriteFileAtomically.
bool WorkArea::WriteIndexFile(std::string& error) const
{
    std::string text = std::string(kIndexMagic) + "\n";
    for (const auto& tag : m_tags)
        text += tag->Name() + "\t" + tag->Key().Text() + "\n";
    std::string saveError;
    if (WriteFileAtomically(m_indexPath, text, saveError))
        return true;
    error = m_indexPath + ": 색인 화일을 만들 수 없습니다 (" + saveError + ")";
    return false;
}

// Tag names are upper-cased, so "price" and "PRICE" are the same tag. Replacing a tag keeps its
// order number and a new tag is appended. For example, with tags A and B, creating "b" replaces
// order 2 and creating "c" becomes order 3. The expression must yield text.
bool WorkArea::CreateTag(const std::string& name, const std::string& expression, std::string& error)
{
    auto key = Expression::Compile(expression, Fields(), error);
    if (!key)
        return false;
    if (key->ResultType() != Expression::Type::Text) {
        error = "색인 식 \"" + expression + "\"은(는) 문자 값이어야 합니다";
        return false;
    }
    // A pending change is posted before the tags change, so the write updates the old keys.
    PostIfEditing();
    const std::string tagName = UpperAscii(name);
    auto tag = std::make_unique<IndexTag>(tagName, std::move(key));
    int order = 0;
    for (std::size_t i = 0; i < m_tags.size(); ++i)
        if (m_tags[i]->Name() == tagName)
            order = static_cast<int>(i) + 1;
    if (order == 0) {
        m_tags.push_back(std::move(tag));
        order = static_cast<int>(m_tags.size());
    } else {
        m_tags[static_cast<std::size_t>(order - 1)] = std::move(tag);
    }
    // The keys live in memory; the index file only names the tags for the next opener. A file that
    // cannot be written (a read-only or foreign BID.CDX) costs that record, not the tag.
    if (m_file->Mode() != OpenMode::ReadOnly) {
        std::string ignored;
        [[maybe_unused]] const bool written = WriteIndexFile(ignored);
    }
    ++m_modifications; // positions in this order are new
    m_order = 0;       // force the order change below to recompute positions
    SetOrder(order);
    return true;
}

std::string WorkArea::TagName(int order) const
{
    if (order < 1 || order > TagCount())
        return {};
    return m_tags[static_cast<std::size_t>(order - 1)]->Name();
}

bool WorkArea::SetOrder(int order)
{
    // Order 0 is natural order and tags are numbered from 1; anything outside 0..TagCount is
    // refused with nothing changed.
    if (order < 0 || order > TagCount())
        return false;
    PostIfEditing();
    m_order = order;
    Invalidate();
    // The record stays the same but its place in the new order is computed lazily by Position from
    // m_recno; at end of file there is nothing to look up.
    m_positionStale = !m_eof;
    return true;
}

bool WorkArea::SetFilter(const std::string& expression, std::string& error)
{
    // Only spaces are trimmed. A compile error or a non-logical result returns false and keeps the
    // previous filter in force.
    std::string trimmed = expression;
    while (!trimmed.empty() && trimmed.back() == ' ')
        trimmed.pop_back();
    while (!trimmed.empty() && trimmed.front() == ' ')
        trimmed.erase(trimmed.begin());
    if (trimmed.empty()) {
        m_filter.reset();
        Invalidate();
        return true;
    }
    auto filter = Expression::Compile(trimmed, Fields(), error);
    if (!filter)
        return false;
    if (filter->ResultType() != Expression::Type::Logical) {
        error = "조건식 \"" + trimmed + "\"은(는) 논리 값이어야 합니다";
        return false;
    }
    m_filter = std::move(filter);
    Invalidate();
    return true;
}

const std::string& WorkArea::FilterText() const
{
    static const std::string empty;
    return m_filter ? m_filter->Text() : empty;
}

// Only the cached range, count and visible list of the current state are dropped; the memos stay,
// since their keys tell whether they still apply.
void WorkArea::Invalidate()
{
    m_rangeValid = false;
    m_countValid = false;
    m_visibleValid = false;
}

// This is true when every position in the range is visible, so that visible numbers are plain
// offsets into the range. That holds when no deleted record has to be hidden and either there is
// no filter or the key prefix alone decides it. Range is called first to bring m_rangeAlone up to
// date.
bool WorkArea::PositionsByRange()
{
    std::size_t lo = 0;
    std::size_t hi = 0;
    Range(lo, hi);
    const bool noDeletedToHide = !Engine().deleted || m_file->DeletedCount() == 0;
    return noDeletedToHide && (!m_filter || m_rangeAlone);
}

// The list holds positions in the current sequence, not record numbers, so it is sorted and can be
// searched with lower_bound. Computing it also sets the count as a side effect.
void WorkArea::VisibleList()
{
    std::size_t lo = 0;
    std::size_t hi = 0;
    Range(lo, hi);
    const bool deleted = Engine().deleted;
    const bool exact = Engine().exact;
    if (m_visibleValid && m_countDeleted == deleted && m_countExact == exact)
        return;
    const std::string& filter = FilterText();
    auto memo = std::find_if(m_memos.begin(), m_memos.end(), [&](const VisibleMemo& m) {
        // Including m_modifications in the key means any posted change, pack or new tag makes
        // older memos miss.
        return m.filter == filter && m.order == m_order && m.modification == m_modifications && m.deleted == deleted &&
               m.exact == exact;
    });
    if (memo != m_memos.end()) {
        m_visible = memo->list;
    } else {
        auto list = std::make_shared<std::vector<std::uint32_t>>();
        for (std::size_t p = lo; p < hi; ++p)
            if (Visible(RecordAt(p)))
                list->push_back(static_cast<std::uint32_t>(p));
        m_visible = list;
        // At most four lists are kept, and the oldest is dropped first.
        if (m_memos.size() >= 4)
            m_memos.erase(m_memos.begin());
        m_memos.push_back(VisibleMemo{filter, m_order, m_modifications, deleted, exact, m_visible});
    }
    m_visibleValid = true;
    m_count = static_cast<std::uint32_t>(m_visible->size());
    m_countValid = true;
    m_countDeleted = deleted;
    m_countExact = exact;
}

std::uint32_t WorkArea::VisiblePosition()
{
    if (m_eof)
        return 0;
    // Example: range [10,15) with Position 12 gives 3. A position at or past 15 gives 5, the
    // number of records in the range, and a position below 10 gives 1.
    if (PositionsByRange()) {
        const std::size_t p = std::clamp(Position(), m_rangeLo, m_rangeHi);
        return static_cast<std::uint32_t>(p - m_rangeLo) + (p < m_rangeHi ? 1 : 0);
    }
    VisibleList();
    const auto it = std::lower_bound(m_visible->begin(), m_visible->end(), static_cast<std::uint32_t>(Position()));
    // When the current record is itself hidden, lower_bound lands on the next visible one, so the
    // result is that record's number.
    return static_cast<std::uint32_t>(it - m_visible->begin()) + 1;
}

void WorkArea::GoVisible(std::uint32_t position)
{
    PostIfEditing();
    if (PositionsByRange()) {
        if (position < 1 || position > m_rangeHi - m_rangeLo) {
            SetEof();
            m_bof = false;
            return;
        }
        Load(m_rangeLo + position - 1);
        return;
    }
    VisibleList();
    // Positions start at 1; 0 or any number past the last visible record leaves the cursor at end
    // of file with BOF cleared.
    if (position < 1 || position > m_visible->size()) {
        SetEof();
        m_bof = false;
        return;
    }
    Load((*m_visible)[position - 1]);
}

// The tag's keys are built on first use after opening or after Pack. The caller must be in an
// order of 1 or more.
IndexTag& WorkArea::CurrentTag() const
{
    IndexTag& tag = *m_tags[static_cast<std::size_t>(m_order - 1)];
    if (!tag.Built())
        tag.Build(*m_file);
    return tag;
}

std::size_t WorkArea::SequenceSize() const
{
    return m_order == 0 ? m_file->RecordCount() : CurrentTag().Size();
}

std::uint32_t WorkArea::RecordAt(std::size_t position) const
{
    return m_order == 0 ? static_cast<std::uint32_t>(position + 1) : CurrentTag().RecordAt(position);
}

std::size_t WorkArea::PositionOf(std::uint32_t recno) const
{
    return m_order == 0 ? recno - 1 : CurrentTag().PositionOf(recno);
}

std::size_t WorkArea::Position() const
{
    // Position is a lazy cache; SetOrder and Post mark it stale because the record is known but
    // its place in the order may have changed.
    if (m_positionStale && !m_eof)
        m_position = PositionOf(m_recno);
    m_positionStale = false;
    return m_position;
}

bool WorkArea::VisibleRecord(const char* record) const
{
    // A '*' in the first byte marks a deleted record, which is hidden only while the deleted
    // switch is on.
    if (Engine().deleted && record[0] == '*')
        return false;
    return !m_filter || m_filter->EvaluateLogical(record);
}

bool WorkArea::Visible(std::uint32_t recno) const
{
    return VisibleRecord(m_file->Record(recno));
}

void WorkArea::Range(std::size_t& lo, std::size_t& hi)
{
    const std::uint64_t version = m_order == 0 ? 0 : CurrentTag().Version();
    // The range is rebuilt after Invalidate, when the tag's keys change version, or when the exact
    // switch flips, since the prefix the filter yields depends on that switch.
    if (!m_rangeValid || m_rangeVersion != version || m_rangeExact != Engine().exact) {
        m_visibleValid = false;
        m_rangeLo = 0;
        m_rangeHi = SequenceSize();
        m_rangeAlone = false;
        if (m_order != 0 && m_filter) {
            const IndexTag& tag = CurrentTag();
            const int field = tag.Key().LeadingField();
            bool alone = false;
            std::optional<std::string> prefix;
            // A prefix is looked for only when the tag's key starts with a field. alone reports
            // whether that prefix decides the whole filter, so that the range size is the answer.
            if (field >= 0)
                prefix = m_filter->RequiredPrefix(field, Engine().exact, alone);
            if (prefix) {
                m_rangeLo = tag.LowerBound(*prefix);
                m_rangeHi = tag.PrefixEnd(m_rangeLo, *prefix);
                m_rangeAlone = alone;
            }
        }
        m_rangeValid = true;
        m_rangeVersion = version;
        m_rangeExact = Engine().exact;
    }
    lo = m_rangeLo;
    hi = m_rangeHi;
}

void WorkArea::SetEof()
{
    std::size_t lo = 0;
    std::size_t hi = 0;
    Range(lo, hi);
    m_eof = true;
    m_recno = 0;
    // The position is parked at the end of the range, so a later Position() or backward skip
    // starts from past the last record.
    m_position = hi;
    m_positionStale = false;
}

void WorkArea::Load(std::size_t position)
{
    m_position = position;
    m_positionStale = false;
    m_recno = RecordAt(position);
    m_eof = false;
    m_bof = false;
}

void WorkArea::PostIfEditing()
{
    if (m_state != State::Browse)
        Post();
}

// This is a linear scan for the first visible record. When there is none, EOF and BOF are both
// set.
void WorkArea::GoTop()
{
    PostIfEditing();
    std::size_t lo = 0;
    std::size_t hi = 0;
    Range(lo, hi);
    for (std::size_t p = lo; p < hi; ++p)
        if (Visible(RecordAt(p))) {
            Load(p);
            return;
        }
    SetEof();
    m_bof = true;
}

void WorkArea::GoBottom()
{
    PostIfEditing();
    std::size_t lo = 0;
    std::size_t hi = 0;
    Range(lo, hi);
    for (std::size_t p = hi; p > lo; --p)
        if (Visible(RecordAt(p - 1))) {
            Load(p - 1);
            return;
        }
    SetEof();
    m_bof = true;
}

void WorkArea::Go(std::uint32_t recno)
{
    PostIfEditing();
    // The move is by physical record number and ignores the filter and the deleted switch, so a
    // hidden record can become current. 0 or a number past the last record gives end of file.
    if (recno < 1 || recno > m_file->RecordCount()) {
        SetEof();
        m_bof = false;
        return;
    }
    Load(PositionOf(recno));
}

// Returns the signed number of records actually moved, which is less than n when a boundary is
// reached first.
long WorkArea::Skip(long n)
{
    PostIfEditing();
    std::size_t lo = 0;
    std::size_t hi = 0;
    Range(lo, hi);
    long moved = 0;
    if (n > 0) {
        m_bof = false;
        while (moved < n && !m_eof) {
            // Starting at max(Position()+1, lo) pulls a cursor that sits before the range into it.
            std::size_t p = std::max(Position() + 1, lo);
            while (p < hi && !Visible(RecordAt(p)))
                ++p;
            if (p >= hi) {
                SetEof();
                break;
            }
            Load(p);
            ++moved;
        }
    } else if (n < 0) {
        while (moved > n) {
            if (m_eof) {
                // Back from end of file lands on the last visible record.
                std::size_t p = hi;
                while (p > lo && !Visible(RecordAt(p - 1)))
                    --p;
                if (p == lo) {
                    m_bof = true;
                    break;
                }
                Load(p - 1);
                --moved;
                continue;
            }
            // Example: range [0,10) with visible positions 2 and 5, standing on 5. Skip(-1) scans
            // positions 4 and 3 and loads 2, returning -1. Another Skip(-1) finds nothing below,
            // sets BOF, stays on 2 and returns 0.
            std::size_t p = std::min(Position(), hi);
            while (p > lo && !Visible(RecordAt(p - 1)))
                --p;
            if (p <= lo) {
                m_bof = true; // stays on the first record
                break;
            }
            Load(p - 1);
            --moved;
        }
    }
    return moved;
}

std::uint32_t WorkArea::RecNo() const
{
    if (m_state == State::Append)
        return m_file->RecordCount() + 1;
    // During an append and at end of file, the number is one past the last record, the phantom
    // record's number.
    return m_eof ? m_file->RecordCount() + 1 : m_recno;
}

// Counts the place in the current sequence, including hidden records, from 1; 0 at end of file.
std::uint32_t WorkArea::OrderRecNo() const
{
    if (m_eof)
        return 0;
    return static_cast<std::uint32_t>(Position() + 1);
}

std::uint32_t WorkArea::Count()
{
    const bool deleted = Engine().deleted;
    if (m_countValid && m_countDeleted == deleted && m_countExact == Engine().exact)
        return m_count;
    std::size_t lo = 0;
    std::size_t hi = 0;
    Range(lo, hi);
    std::uint32_t count = 0;
    // Example with 100 records and 7 deleted: with the deleted switch on and no filter the count
    // is 93, and with the switch off it is 100. A filter decided by its prefix alone counts the
    // range; any other filter builds the visible list.
    const bool noDeletedToHide = !deleted || m_file->DeletedCount() == 0;
    if (!m_filter && noDeletedToHide) {
        count = m_file->RecordCount();
    } else if (!m_filter) {
        count = m_file->RecordCount() - m_file->DeletedCount();
    } else if (m_rangeAlone && noDeletedToHide) {
        count = static_cast<std::uint32_t>(hi - lo);
    } else {
        VisibleList();
        return m_count;
    }
    m_count = count;
    m_countValid = true;
    m_countDeleted = deleted;
    m_countExact = Engine().exact;
    return count;
}

bool WorkArea::Seek(std::string_view key)
{
    PostIfEditing();
    // Natural order has no keys to search, so the seek fails at end of file.
    if (m_order == 0) {
        SetEof();
        return false;
    }
    const IndexTag& tag = CurrentTag();
    std::size_t lo = 0;
    std::size_t hi = 0;
    Range(lo, hi);
    std::size_t p = std::max(tag.LowerBound(key), lo);
    while (p < hi && !Visible(tag.RecordAt(p)))
        ++p;
    // Only the sought length is compared, so "AB" matches a key "ABC ". The first visible key at
    // or after the sought one is the candidate.
    if (p < hi && tag.KeyOf(tag.RecordAt(p)).substr(0, key.size()) == key) {
        Load(p);
        return true;
    }
    // With soft seek on, the cursor stays on the next visible key but the result is still false.
    if (Engine().softSeek && p < hi) {
        Load(p);
        return false;
    }
    SetEof();
    m_bof = false;
    return false;
}

void WorkArea::Edit()
{
    // Already editing or appending is not an error, so repeated SetString calls fill one buffer.
    if (m_state != State::Browse)
        return;
    if (m_eof)
        throw StoreError(Path() + ": 파일의 끝에서는 레코드를 고칠 수 없습니다");
    if (m_file->Mode() == OpenMode::ReadOnly)
        throw StoreError(Path() + ": 읽기 전용으로 연 파일은 고칠 수 없습니다");
    const char* rec = m_file->Record(m_recno);
    m_buffer.assign(rec, rec + m_file->RecordLength());
    m_state = State::Edit;
}

void WorkArea::Append()
{
    PostIfEditing();
    if (m_file->Mode() == OpenMode::ReadOnly)
        throw StoreError(Path() + ": 읽기 전용으로 연 파일에는 레코드를 더할 수 없습니다");
    // The spaces from m_blank make every field blank and mark the record as not deleted.
    m_buffer = m_blank;
    m_state = State::Append;
}

void WorkArea::Post()
{
    if (m_state == State::Browse)
        return;
    const State state = m_state;
    m_state = State::Browse; // a failing write leaves the record set browsable
    m_visibleValid = false;
    if (state == State::Edit) {
        const char* old = m_file->Record(m_recno);
        // An edit that changed no byte writes nothing and does not bump m_modifications, so memos
        // stay valid.
        if (std::memcmp(old, m_buffer.data(), m_buffer.size()) == 0)
            return;
        ++m_modifications;
        if (m_countValid)
            m_count = m_count - (VisibleRecord(old) ? 1 : 0) + (VisibleRecord(m_buffer.data()) ? 1 : 0);
        // Keys are computed again only when a field they read was written.
        std::vector<IndexTag*> moved;
        for (auto& tag : m_tags)
            for (int f : tag->Key().Fields()) {
                const DbfField& d = Fields()[static_cast<std::size_t>(f)];
                if (std::memcmp(old + d.offset, m_buffer.data() + d.offset, static_cast<std::size_t>(d.width)) != 0) {
                    moved.push_back(tag.get());
                    break;
                }
            }
        // Tags are updated only after the write succeeds, so a throwing write leaves the keys
        // matching the file.
        m_file->WriteRecord(m_recno, m_buffer.data());
        for (IndexTag* tag : moved)
            tag->Update(m_recno, m_buffer.data());
    } else {
        ++m_modifications;
        const std::uint32_t recno = m_file->AppendRecord(m_buffer.data());
        if (m_countValid && VisibleRecord(m_buffer.data()))
            ++m_count;
        for (auto& tag : m_tags)
            tag->Insert(recno, m_buffer.data());
        // The cursor moves to the new record; its place in the order is found lazily because
        // m_positionStale is set below.
        m_recno = recno;
        m_eof = false;
        m_bof = false;
    }
    m_positionStale = true;
}

void WorkArea::Cancel()
{
    // The buffer is simply abandoned; the file, the keys and the cursor keep their state from
    // before the edit.
    m_state = State::Browse;
}

void WorkArea::Delete()
{
    // If an edit is already pending, Edit returns at once, so its other changes are posted
    // together with the mark. At end of file or on a read-only file, Edit throws and nothing is
    // marked.
    Edit();
    m_buffer[0] = '*';
    Post();
}

void WorkArea::Recall()
{
    Edit();
    m_buffer[0] = ' ';
    Post();
}

bool WorkArea::IsDeleted() const
{
    return CurrentRecord()[0] == '*';
}

const char* WorkArea::CurrentRecord() const
{
    // While editing, reads see the unposted buffer, and at end of file every field reads as
    // spaces.
    if (m_state != State::Browse)
        return m_buffer.data();
    if (m_eof)
        return m_blank.data();
    return m_file->Record(m_recno);
}

std::string_view WorkArea::FieldBytes(int field) const
{
    // field is a 0-based index into Fields().
    const DbfField& f = Fields()[static_cast<std::size_t>(field)];
    return {CurrentRecord() + f.offset, static_cast<std::size_t>(f.width)};
}

std::string WorkArea::GetString(int field) const
{
    return std::string(FieldBytes(field));
}

void WorkArea::FieldError(int field, const char* what) const
{
    const DbfField& f = Fields()[static_cast<std::size_t>(field)];
    // This always throws, and the text names the path, the record number, the field and its raw
    // bytes.
    throw StoreError(Path() + ": 레코드 " + std::to_string(RecNo()) + "의 필드 " + f.name + " 값 \"" +
                     std::string(FieldBytes(field)) + "\"" + what);
}

double WorkArea::GetNumber(int field) const
{
    double value = 0;
    if (!ParseNumericField(FieldBytes(field), value))
        FieldError(field, "은(는) 숫자가 아닙니다");
    return value;
}

void WorkArea::SetString(int field, std::string_view value)
{
    if (m_state == State::Browse)
        Edit();
    const DbfField& f = Fields()[static_cast<std::size_t>(field)];
    // Numeric fields take text only through number parsing and formatting, so alignment and
    // decimals follow the field's definition.
    if (f.type == 'N' || f.type == 'F') {
        double number = 0;
        if (!ParseNumericField(value, number))
            throw StoreError(Path() + ": 숫자 필드 " + f.name + "에 \"" + std::string(value) + "\"을(를) 넣을 수 없습니다");
        SetNumber(field, number);
        return;
    }
    // Text is cut to the field width by cp949::CutToWidth and padded with spaces: "AB" in a 5-wide
    // field becomes "AB   ".
    const std::string_view cut = cp949::CutToWidth(value, static_cast<std::size_t>(f.width));
    char* target = m_buffer.data() + f.offset;
    std::memcpy(target, cut.data(), cut.size());
    std::memset(target + cut.size(), ' ', static_cast<std::size_t>(f.width) - cut.size());
}

void WorkArea::SetNumber(int field, double value)
{
    if (m_state == State::Browse)
        Edit();
    const DbfField& f = Fields()[static_cast<std::size_t>(field)];
    // The text of a number is wider than a string keeps in place; one buffer per thread spares a
    // heap allocation for every amount written.
    thread_local std::string text;
    if (f.type == 'N' || f.type == 'F') {
        // The message shows the value rounded to the field's decimals, or "?" for an infinity or
        // NaN, which FixedDecimal is not given.
        if (!FormatNumericField(value, f.width, f.decimals, text))
            throw StoreError(Path() + ": 값 " + (std::isfinite(value) ? FixedDecimal(value, f.decimals) : std::string("?")) + "이(가) 숫자 필드 " + f.name + "(" +
                             std::to_string(f.width) + "," + std::to_string(f.decimals) + ")에 들어가지 않습니다");
    } else if (!FormatNumericField(value, f.width, 0, text)) {
        throw StoreError(Path() + ": 값이 필드 " + f.name + "에 들어가지 않습니다");
    }
    std::memcpy(m_buffer.data() + f.offset, text.data(), text.size());
}

void WorkArea::SetFieldBytes(int field, std::string_view bytes)
{
    const DbfField& f = Fields()[static_cast<std::size_t>(field)];
    // The width is checked before Edit, so a refused value leaves the state as it was.
    if (bytes.size() != static_cast<std::size_t>(f.width))
        throw StoreError(Path() + ": 필드 " + f.name + "의 너비와 다른 값은 넣을 수 없습니다");
    if (m_state == State::Browse)
        Edit();
    std::memcpy(m_buffer.data() + f.offset, bytes.data(), bytes.size());
}

void WorkArea::Pack()
{
    PostIfEditing();
    // With nothing deleted, the file and keys are kept and only the cursor goes to the top.
    if (m_file->DeletedCount() == 0) {
        GoTop(); // nothing to remove: the file and the keys stay as they are
        return;
    }
    m_file->Pack();
    ++m_modifications;
    // Record numbers shift after a pack, so every tag is invalidated along with the caches and the
    // modification count is bumped.
    for (auto& tag : m_tags)
        tag->Invalidate();
    Invalidate();
    GoTop();
}

void WorkArea::Commit()
{
    PostIfEditing();
    m_file->Flush();
}

void WorkArea::Sync()
{
    PostIfEditing();
    m_file->Sync();
}

void WorkArea::Close()
{
    if (!m_file)
        return;
    m_state = State::Browse; // an unposted change is dropped, as on closing a record set
    OpenAliases().erase(m_alias);
    // m_file is moved out first, so if Sync throws the area is already closed and the destructor's
    // Close does nothing.
    std::unique_ptr<DbfFile> file = std::move(m_file);
    m_tags.clear();
    file->Sync();
}

} // namespace store
