/*
 * Registers at most one environment in a file-static pointer and maps every switch onto the
 * process-wide EngineSettings returned by Engine(), which the work areas read on each move, count
 * and seek. Constructing the environment resets those settings to their defaults and registers it,
 * and destroying the registered one unregisters it and resets them again. The date format is kept
 * twice: as the enum in m_dateFormat, so SetCentury can rebuild the pattern, and as an ordinal
 * with a pattern and separator in the engine settings.
 */
#include "store/TApolloEnv.h"

#include "store/EngineSettings.h"

#include <stdexcept>

namespace store {
namespace {
TApolloEnv* g_instance = nullptr;
}

TApolloEnv::TApolloEnv()
{
    // The check comes before the assignment, so a second construction throws and leaves the first
    // environment registered and its settings untouched.
    if (g_instance)
        throw std::runtime_error("Removing extra TApolloEnv component");
    g_instance = this;
    Engine() = EngineSettings{};
}

TApolloEnv::~TApolloEnv()
{
    // Only the registered instance resets the engine, so destroying any other object leaves the
    // live settings alone.
    if (g_instance == this) {
        g_instance = nullptr;
        Engine() = EngineSettings{};
    }
}

TApolloEnv* TApolloEnv::Instance()
{
    return g_instance;
}

bool TApolloEnv::Deleted() const { return Engine().deleted; }
void TApolloEnv::SetDeleted(bool on) { Engine().deleted = on; }
bool TApolloEnv::Exact() const { return Engine().exact; }
void TApolloEnv::SetExact(bool on) { Engine().exact = on; }
bool TApolloEnv::SoftSeek() const { return Engine().softSeek; }
void TApolloEnv::SetSoftSeek(bool on) { Engine().softSeek = on; }
bool TApolloEnv::Century() const { return Engine().century; }
int TApolloEnv::Epoch() const { return Engine().epoch; }
int TApolloEnv::LockTimeout() const { return Engine().lockTimeout; }
void TApolloEnv::SetLockTimeout(int seconds) { Engine().lockTimeout = seconds; }
int TApolloEnv::MemoBlockSize() const { return Engine().memoBlockSize; }
void TApolloEnv::SetMemoBlockSize(int size) { Engine().memoBlockSize = size; }
const std::string& TApolloEnv::ShortDatePattern() const { return Engine().shortDatePattern; }
char TApolloEnv::DateSeparator() const { return Engine().dateSeparator; }

void TApolloEnv::SetCentury(bool on)
{
    Engine().century = on;
    // The stored format is applied again with the new switch. For example, dfGerman gives
    // "dd.mm.yyyy" with century on and "dd.mm.yy" with it off.
    SetDateFormat(m_dateFormat); // the pattern's year follows the century switch
}

void TApolloEnv::SetEpoch(int year)
{
    // Negative years also fall under the "below 100" case, so -5 becomes 100, while 1950 is kept
    // as given.
    if (year == 0)
        year = 1900;
    else if (year < 100)
        year = 100;
    else if (year >= 3000)
        year = 2999;
    Engine().epoch = year;
}

void TApolloEnv::SetDateFormat(TDateFormat format)
{
    m_dateFormat = format;
    EngineSettings& e = Engine();
    // The other formats pass their enum ordinal, so dfGerman gives 4.
    e.dateFormat = format == dfWinDefault ? 99 : static_cast<int>(format);
    // The two-digit or four-digit year text is chosen once, before the switch, and reused by every
    // case except dfWinDefault, which is always "yyyy-MM-dd".
    const std::string yy = e.century ? "yyyy" : "yy";
    switch (format) {
    case dfAmerican:
        e.shortDatePattern = "mm/dd/" + yy;
        e.dateSeparator = '/';
        break;
    case dfAnsi:
        e.shortDatePattern = yy + ".mm.dd";
        e.dateSeparator = '.';
        break;
    // These three formats produce the same pattern and separator and differ only in the ordinal
    // stored above.
    case dfBritish:
    case dfFrench:
    case dfSpanish:
        e.shortDatePattern = "dd/mm/" + yy;
        e.dateSeparator = '/';
        break;
    case dfGerman:
        e.shortDatePattern = "dd.mm." + yy;
        e.dateSeparator = '.';
        break;
    case dfItalian:
        e.shortDatePattern = "dd-mm-" + yy;
        e.dateSeparator = '-';
        break;
    case dfWinDefault:
        e.shortDatePattern = "yyyy-MM-dd";
        e.dateSeparator = '-';
        break;
    }
}

} // namespace store
