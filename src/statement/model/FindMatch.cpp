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

bool SameAscii(const std::string& a, const char* b)
{
    std::size_t i = 0;
    for (; i < a.size() && b[i]; ++i)
        if (std::toupper(static_cast<unsigned char>(a[i])) != std::toupper(static_cast<unsigned char>(b[i])))
            return false;
    return i == a.size() && !b[i];
}

// Walks the table from its first line; `visit` returns false to stop.
template <typename Visit>
void ForEachMatch(store::TOrvTable& table, const std::string& search, Visit visit)
{
    store::RecordSet& t = table.Table();
    for (t.First(); !t.Eof(); t.Next()) {
        const std::string des = t.GetString(store::F_DES);
        const std::string size = t.GetString(store::F_SIZE);
        if (LineMatches(des, size, search) && !visit(FoundLine{des, size, t.RecNo()}))
            return;
    }
}

} // namespace

std::string ReadFindDefault(const std::string& iniPath)
{
    std::ifstream in(iniPath);
    std::string line;
    bool inSection = false;
    while (std::getline(in, line)) {
        const std::string t = Trim(line);
        if (t.empty() || t[0] == ';')
            continue;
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
    const std::string s = RemoveBlanks(search);
    if (s.empty())
        return false;
    return ContainsText(s, RemoveBlanks(des)) || ContainsText(s, RemoveBlanks(size));
}

bool AnyLineMatches(store::TOrvTable& table, const std::string& search)
{
    bool found = false;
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
