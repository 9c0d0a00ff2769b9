/*
 * Writes a new sample project, BID.DBF and BID.MEM, into a directory. A seeded generator makes
 * every line of every sub-work in memory first, so a sub-work too long for F_SEQ is refused before
 * any file exists. Then the table is created, compound summary lines and sub-work lines are
 * appended, the header date is fixed and the memory file is written. Any failure after the table
 * is created removes BID.DBF again.
 */
#include "SampleProject.h"

#include "store/BidTable.h"
#include "store/Cp949.h"
#include "store/DbfFile.h"
#include "store/DecimalText.h"
#include "store/FilePath.h"
#include "store/MemFile.h"
#include "store/StoreError.h"
#include "store/WorkArea.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <vector>

namespace {

// A catalogue entry copied into an item line's description, size and unit.
struct Item {
    const char* name;
    const char* size;
    const char* unit;
};

// F_SEQ holds six digits: the sequence numbers of one sub-work run from 1 to 999999.
constexpr std::size_t kMaxSequence = 999999;

// Captions of the compound summary lines. Past seven sub-works the names repeat with a number, so
// the eighth is 건축공사 2.
const char* const kSubWorks[] = {"건축공사", "토목공사", "기계설비공사", "전기공사", "조경공사", "통신공사", "소방공사"};

// Section captions, used in turn from a random starting point and wrapping round.
const char* const kSections[] = {"가설공사", "토공사", "철근콘크리트공사", "조적공사", "방수공사", "미장공사",
                                 "타일공사", "금속공사", "창호공사", "도장공사", "수장공사", "포장공사",
                                 "배관공사", "전기설비공사"};

const char* const kGroups[] = {"공통사항", "기초", "지하1층", "지상1층", "지상2층", "지상3층", "옥탑층", "부대시설"};

const char* const kSubGroups[] = {"구조체", "마감", "외부", "내부"};

const Item kItems[] = {
    {"레미콘", "25-240-15", "M3"},
    {"레미콘", "25-210-12", "M3"},
    {"레미콘 타설", "펌프카, 철근", "M3"},
    {"이형철근", "D13, SD400", "TON"},
    {"이형철근", "D19, SD400", "TON"},
    {"철근가공조립", "보통", "TON"},
    {"합판거푸집", "3회 사용", "M2"},
    {"유로폼", "벽체", "M2"},
    {"터파기", "토사, 기계 0.7M3", "M3"},
    {"되메우기", "기계 다짐 90%", "M3"},
    {"잔토처리", "운반거리 15km", "M3"},
    {"시멘트벽돌쌓기", "1.0B", "천매"},
    {"시멘트몰탈바름", "벽, 두께 18mm", "M2"},
    {"수성페인트", "2회, 내부", "M2"},
    {"액체방수", "2종", "M2"},
    {"자기질타일", "300x300", "M2"},
    {"알루미늄창호", "AW-1 1800x1500", "개소"},
    {"강관비계", "쌍줄, 3개월", "M2"},
    {"가설울타리", "EGI H=3.0m", "M"},
    {"PE관", "Φ100mm", "M"},
    {"CV케이블", "0.6/1kV 16SQ-4C", "M"},
    {"아스팔트포장", "T=5cm", "M2"},
    {"보도블록", "300x300x60", "M2"},
    {"석고보드", "9.5mm 2겹", "M2"},
    {"경량철골천장틀", "M-BAR", "M2"},
    {"잡철물", "스테인리스", "KG"},
    {"조경수 식재", "소나무 H3.0xR15", "주"},
};

// Level-0 lines, used in this order; a sub-work with a target under 20 gets only the first.
const Item kLevelZero[] = {
    {"산업안전보건관리비", "", "식"},
    {"환경보전비", "", "식"},
    {"건설기계대여대금 지급보증서 발급수수료", "", "식"},
};

// A small generator of our own: the standard distributions differ between libraries, and the same
// seed must give the same file everywhere.
class Random {
public:
    explicit Random(unsigned seed) : m_state(seed * 2654435761u + 0x9E3779B9u) {}
    // Three xorshift steps on 32 bits; each call advances the state and returns it.
    std::uint32_t Next()
    {
        m_state ^= m_state << 13;
        m_state ^= m_state >> 17;
        m_state ^= m_state << 5;
        return m_state;
    }
    // A value from 0 to n-1 by remainder; n must be positive.
    int Below(int n) { return static_cast<int>(Next() % static_cast<std::uint32_t>(n)); }

private:
    std::uint32_t m_state;
};

// One statement line before it is written: fixed marks a price entered in advance, aggregate the
// F_REMK mark, and code the F_CODE text.
struct Line {
    int level = 1;
    std::string des;
    std::string size;
    std::string unit;
    double qty = 0;
    double price = 0;
    bool fixed = false;
    bool aggregate = false;
    std::string code;
};


// The lines of one sub-work: sections (level 1) with groups (level 2), items at level 3, some
// groups divided once more (level 3 headings with level 4 items), then the level-0 lines.
std::vector<Line> SubWork(Random& random, int target)
{
    std::vector<Line> lines;
    // Targets below 8 are raised to 8.
    target = std::max(target, 8);
    // Body lines are added while there are fewer than target minus the level-0 count, though group
    // sub-headings can pass that bound by two at most. A target of 100 gives about 97 body lines
    // and 3 level-0 lines.
    const int zeroLines = target >= 20 ? 3 : 1;
    int section = random.Below(static_cast<int>(std::size(kSections)));
    int sections = 0;
    while (static_cast<int>(lines.size()) < target - zeroLines) {
        Line heading;
        heading.level = 1;
        // Sections are numbered from 1 and named in turn: starting at index 12 gives 배관공사, 전기설비공사,
        // then 가설공사 again.
        heading.des = std::to_string(++sections) + ". " + kSections[static_cast<std::size_t>(section) % std::size(kSections)];
        heading.aggregate = true;
        lines.push_back(heading);
        ++section;
        // One to three groups per section; a group is an aggregate line one time in three.
        const int groups = 1 + random.Below(3);
        for (int g = 0; g < groups && static_cast<int>(lines.size()) < target - zeroLines; ++g) {
            Line group;
            group.level = 2;
            group.des = kGroups[random.Below(static_cast<int>(std::size(kGroups)))];
            group.aggregate = random.Below(3) == 0;
            lines.push_back(group);
            // One group in four is divided into two blocks, each under a level-3 heading with its
            // items at level 4.
            const bool divided = random.Below(4) == 0;
            const int blocks = divided ? 2 : 1;
            for (int b = 0; b < blocks; ++b) {
                if (divided) {
                    Line sub;
                    sub.level = 3;
                    sub.des = kSubGroups[random.Below(static_cast<int>(std::size(kSubGroups)))];
                    lines.push_back(sub);
                }
                // Two to six items per block, with quantities from 0.001 to 250.000 in
                // thousandths.
                const int items = 2 + random.Below(5);
                for (int i = 0; i < items && static_cast<int>(lines.size()) < target - zeroLines; ++i) {
                    const Item& item = kItems[random.Below(static_cast<int>(std::size(kItems)))];
                    Line line;
                    line.level = divided ? 4 : 3;
                    line.des = item.name;
                    line.size = item.size;
                    line.unit = item.unit;
                    line.qty = (1 + random.Below(250000)) / 1000.0;
                    // One item in twelve has a fixed price, a multiple of 1,000 from 5,000 to
                    // 204,000.
                    if (random.Below(12) == 0) {
                        line.fixed = true;
                        line.price = 1000.0 * (5 + random.Below(200));
                    }
                    lines.push_back(line);
                }
            }
        }
    }
    for (int z = 0; z < zeroLines; ++z) {
        Line line;
        line.level = 0;
        line.des = kLevelZero[z].name;
        line.unit = kLevelZero[z].unit;
        line.qty = 1;
        line.aggregate = true;
        // With three level-0 lines, the last one gets a fixed price from 100,000 to 999,000 in
        // thousands; a single level-0 line gets none.
        if (z == zeroLines - 1 && zeroLines > 1) {
            line.fixed = true;
            line.price = 1000.0 * (100 + random.Below(900));
        }
        lines.push_back(line);
    }
    return lines;
}

// Appends and posts one record. Texts go in through cp949::Literal, F_NLVL gets the following
// line's level and F_TQTY is 0. An aggregate line gets '*' after eleven spaces in F_REMK, and a
// fixed one gets '*' in F_3SW with its price also in F_MA0.
void AppendLine(store::WorkArea& t, const std::string& part, int seq, const Line& line, int nextLevel)
{
    auto set = [&t](const char* field, const std::string& value) { t.SetString(t.FieldIndex(field), value); };
    auto num = [&t](const char* field, double value) { t.SetNumber(t.FieldIndex(field), value); };
    t.Append();
    num(store::F_SEQ, seq);
    set(store::F_LVL, std::to_string(line.level));
    set(store::F_NLVL, std::to_string(nextLevel));
    set(store::F_DES, cp949::Literal(line.des));
    set(store::F_SIZE, cp949::Literal(line.size));
    num(store::F_QQTY, line.qty);
    num(store::F_TQTY, 0);
    set(store::F_QUNIT, cp949::Literal(line.unit));
    num(store::F_PRIC, line.price);
    set(store::F_REMK, line.aggregate ? std::string(11, ' ') + "*" : std::string());
    set(store::F_CODE, line.code);
    set(store::F_3SW, line.fixed ? "*" : "");
    if (line.fixed)
        num(store::F_MA0, line.price);
    set(store::F_PART, part);
    t.Post();
}

void AppendPart(store::WorkArea& t, const std::string& part, const std::vector<Line>& lines)
{
    for (std::size_t i = 0; i < lines.size(); ++i) {
        // The last line takes its own level as the next one.
        const int next = i + 1 < lines.size() ? lines[i + 1].level : lines[i].level;
        AppendLine(t, part, static_cast<int>(i + 1), lines[i], next);
    }
}

} // namespace

bool WriteSampleProject(const std::string& directory, const SampleOptions& options, std::string& error)
{
    namespace fs = std::filesystem;
    // Either file already present refuses the whole project, so nothing existing is overwritten.
    for (const char* name : {"BID.DBF", "BID.MEM"}) {
        if (store::FileExistsIn(directory, name)) {
            error = store::ResolvePath(directory, name) + "이(가) 이미 있습니다. 기존 화일은 덮어쓰지 않습니다";
            return false;
        }
    }

    Random random(options.seed);
    // Any type but 1 is compound; a single work always has one part.
    const bool compound = options.type != 1;
    const int parts = compound ? std::max(1, options.parts) : 1;
    // Each compound summary line counts toward --lines: 1000 lines in 4 parts gives (1000-4)/4 =
    // 249 per part, while a single work gets all 1000.
    const int perPart = std::max(1, (options.lines - (compound ? parts : 0)) / parts);

    // Every line is made before anything is written: a sub-work F_SEQ cannot number is refused
    // with no file left behind.
    std::vector<std::vector<Line>> subWorks;
    for (int p = 0; p < parts; ++p) {
        subWorks.push_back(SubWork(random, perPart));
        // A single work asked for 5,000,000 lines is refused here, before the directory is
        // created.
        if (subWorks.back().size() > kMaxSequence) {
            error = "세부공사 하나의 줄이 " + store::GroupThousands(std::to_string(subWorks.back().size())) +
                    "줄이 되어 순번(F_SEQ, 6자리)에 들어가지 않습니다. 세부공사 하나에 " +
                    store::GroupThousands(std::to_string(kMaxSequence)) + "줄까지 만들 수 있습니다";
            return false;
        }
    }

    std::error_code ec;
    fs::create_directories(directory, ec);
    if (ec) {
        error = directory + ": 디렉토리를 만들 수 없습니다 (" + ec.message() + ")";
        return false;
    }

    // The code width is set to 10 only for this creation and restored before the result is
    // checked, so later table creation uses the saved widths.
    const auto savedWidths = store::BidWidths();
    store::BidWidths().code = 10;
    const bool created = store::CreateBidTable(directory, "BID", store::kIndexKindCdx);
    store::BidWidths() = savedWidths;
    if (!created) {
        error = store::JoinPath(directory, "BID.DBF") + ": 화일을 만들 수 없습니다";
        return false;
    }
    const std::string path = store::ResolvePath(directory, "BID.DBF");
    // BID.DBF did not exist before: a project that cannot be finished leaves none behind.
    const auto abandon = [&path] {
        // Removes BID.DBF, ignoring errors, and returns false so each failure path can end with
        // return abandon().
        std::error_code ignored;
        fs::remove(path, ignored);
        return false;
    };
    try {
        store::OpenFault fault;
        auto table = store::WorkArea::Open(path, store::OpenMode::Exclusive, store::IndexKind::Cdx, fault, error);
        if (!table)
            return abandon();
        // Compound summary lines T1..Tn come first, at level 1 with sequence p+1; the report
        // command looks sub-work captions up by this T prefix.
        if (compound) {
            for (int p = 0; p < parts; ++p) {
                Line summary;
                summary.level = 1;
                const auto index = static_cast<std::size_t>(p);
                summary.des = kSubWorks[index % std::size(kSubWorks)];
                if (index >= std::size(kSubWorks))
                    summary.des += " " + std::to_string(index / std::size(kSubWorks) + 1);
                summary.unit = "식";
                summary.qty = 1;
                AppendLine(*table, "T" + std::to_string(p + 1), p + 1, summary, 1);
            }
        }
        for (int p = 0; p < parts; ++p) {
            std::vector<Line>& subWork = subWorks[static_cast<std::size_t>(p)];
            for (std::size_t i = 0; i < subWork.size(); ++i)
                subWork[i].code = "A" + std::to_string(100000000 + (p + 1) * 1000000 + static_cast<int>(i) + 1).substr(0, 9);
            // Sub-work lines go to parts U1..Un, or to U alone in a single work.
            AppendPart(*table, compound ? "U" + std::to_string(p + 1) : "U", subWork);
        }
        table->Close();
    } catch (const store::StoreError& e) {
        error = e.what();
        return abandon();
    }

    // A fixed last-update date, so that the same options give the same bytes on any day.
    {
        // Bytes 1 to 3 of a DBF header hold the date of last update; they are overwritten here in
        // the closed file.
        std::fstream f(path, std::ios::in | std::ios::out | std::ios::binary);
        const char date[3] = {126, 1, 2};
        f.seekp(1);
        f.write(date, 3);
        if (!f) {
            error = path + ": 화일에 쓸 수 없습니다";
            return abandon();
        }
    }

    store::MemValues values;
    values[store::CMN_AUTH] = cp949::Literal("가나시 건설교통국");
    // Values derived from the seed stay the same for the same seed: seed 7 gives a CMN_CDNO ending
    // in 100007 and a CMN_MTNO ending in 1007.
    values[store::CMN_CDNO] = "2026" + std::to_string(100000 + options.seed % 900000);
    values[store::CMN_COMP] = "";
    values[store::CMN_CONA] = "";
    values[store::CMN_DESC] = cp949::Literal(compound ? "가나시 종합복지관 신축공사" : "가나초등학교 급식실 증축공사");
    values[store::CMN_IPMT] = "0";
    values[store::CMN_MAXD] = "0";
    values[store::CMN_MRG] = "0";
    values[store::CMN_MTNO] = "2026-" + std::to_string(1000 + options.seed % 9000);
    values[store::CMN_NAME] = cp949::Literal("홍길동");
    values[store::CMN_PRT] = "0";
    values[store::CMN_TEL] = "031-123-4567";
    values[store::CMN_TOP] = "0";
    // CMN_TYPE is "2" for compound and "1" for single, which the verify command reads back.
    values[store::CMN_TYPE] = compound ? "2" : "1";
    values[store::CMN_WRIT] = "";
    // Written last; a failure here also removes BID.DBF.
    if (!store::WriteMemFile(store::JoinPath(directory, "BID.MEM"), values, &error))
        return abandon();
    return true;
}
