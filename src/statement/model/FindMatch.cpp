/*
 * Finds statement lines whose description (F_DES) or size (F_SIZE) contains a search text, with
 * blanks ignored on both sides, and reads the default search text from an ini file. Matcher strips
 * the search of blanks once, then strips each field into one reused buffer before testing it.
 * ForEachMatch walks the table from its first record, reading the two fields in place.
 * AnyLineMatches stops at the first match; MatchingLines collects every match in table order.
 */
#include "statement/model/FindMatch.h"

#include "statement/model/NumberFunctions.h"
#include "store/BidTable.h"
#include "store/TOrvTable.h"

#include <fstream>

namespace statement {
namespace {

std::string Trim(const std::string& s)
{
    const auto first = s.find_first_not_of(" \t\r\n");
    if (first == std::string::npos)
        return {};
    const auto last = s.find_last_not_of(" \t\r\n");
    return s.substr(first, last - first + 1);
}

// ASCII letters compare without case, and both texts must end together, so "FINDBID" matches
// "findbid" but not "FINDBIDX".
bool SameAscii(const std::string& a, const char* b)
{
    std::size_t i = 0;
    for (; i < a.size() && b[i]; ++i)
        if (std::toupper(static_cast<unsigned char>(a[i])) != std::toupper(static_cast<unsigned char>(b[i])))
            return false;
    return i == a.size() && !b[i];
}

// The search text without blanks, and a reusable buffer for a field without blanks: the search
// is prepared once per find rather than once per line.
class Matcher {
public:
    explicit Matcher(const std::string& search) : m_search(RemoveBlanks(search)) {}

    bool Matches(std::string_view des, std::string_view size)
    {
        // A search that is empty or only blanks matches no line rather than every line.
        if (m_search.empty())
            return false;
        // The view returned for des points into m_buffer, which the call for size overwrites; the
        // || makes sure the first test is finished before that happens.
        return ContainsText(m_search, WithoutBlanks(des)) || ContainsText(m_search, WithoutBlanks(size));
    }

private:
    std::string_view WithoutBlanks(std::string_view s)
    {
        m_buffer.clear();
        for (const char c : s)
            if (c != ' ')
                m_buffer.push_back(c);
        return m_buffer;
    }

    std::string m_search;
    std::string m_buffer;
};

// Walks the table from its first line; `visit` returns false to stop. The fields are read in place
// by their numbers; only a matching line's texts are copied.
template <typename Visit>
void ForEachMatch(store::TOrvTable& table, const std::string& search, Visit visit)
{
    Matcher matcher(search);
    store::RecordSet& t = table.Table();
    t.First();
    if (t.Eof())
        return;
    const store::WorkArea& area = t.Area();
    const int desField = area.FieldIndex(store::F_DES);
    const int sizeField = area.FieldIndex(store::F_SIZE);
    if (desField < 0 || sizeField < 0) {
        (void)t.GetString(desField < 0 ? store::F_DES : store::F_SIZE); // throws: the field is missing
        return;
    }
    for (; !t.Eof(); t.Next()) {
        const std::string_view des = area.FieldBytes(desField);
        const std::string_view size = area.FieldBytes(sizeField);
        // When visit returns false, the walk ends before Next, so the table is left on the
        // matching line.
        if (matcher.Matches(des, size) && !visit(FoundLine{std::string(des), std::string(size), t.RecNo()}))
            return;
    }
}

} // namespace

std::string ReadFindDefault(const std::string& iniPath)
{
    // A file that is missing or cannot be read yields no lines, so the result is the empty text.
    std::ifstream in(iniPath);
    std::string line;
    bool inSection = false;
    while (std::getline(in, line)) {
        const std::string t = Trim(line);
        if (t.empty() || t[0] == ';')
            continue;
        // A header such as "[ findbid ]" trims to "findbid" and switches the section on; any other
        // header switches it off. The first fbid key found in that section wins.
        if (t.front() == '[' && t.back() == ']') {
            inSection = SameAscii(Trim(t.substr(1, t.size() - 2)), "FINDBID");
            continue;
        }
        const auto equals = t.find('=');
        if (inSection && equals != std::string::npos && SameAscii(Trim(t.substr(0, equals)), "fbid"))
            return Trim(t.substr(equals + 1));
    }
    return {};
}

bool LineMatches(const std::string& des, const std::string& size, const std::string& search)
{
    return Matcher(search).Matches(des, size);
}

bool AnyLineMatches(store::TOrvTable& table, const std::string& search)
{
    bool found = false;
    // Returning false stops the walk at the first match, so the rest of the table is not read.
    ForEachMatch(table, search, [&found](const FoundLine&) {
        found = true;
        return false;
    });
    return found;
}

std::vector<FoundLine> MatchingLines(store::TOrvTable& table, const std::string& search)
{
    std::vector<FoundLine> lines;
    ForEachMatch(table, search, [&lines](FoundLine&& line) {
        lines.push_back(std::move(line));
        return true;
    });
    return lines;
}

} // namespace statement
