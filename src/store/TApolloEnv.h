#pragma once

#include <string>

namespace store {

enum TDateFormat { dfAmerican, dfAnsi, dfBritish, dfFrench, dfGerman, dfItalian, dfSpanish, dfWinDefault };

// The one engine environment of the application: the global switches of the table engine. A
// second instance is refused with the error "Removing extra TApolloEnv component". Destroying the
// instance restores the engine's defaults.
class TApolloEnv {
public:
    TApolloEnv();
    ~TApolloEnv();
    TApolloEnv(const TApolloEnv&) = delete;
    TApolloEnv& operator=(const TApolloEnv&) = delete;

    static TApolloEnv* Instance();

    bool Deleted() const;
    void SetDeleted(bool on);
    bool Exact() const;
    void SetExact(bool on);
    bool SoftSeek() const;
    void SetSoftSeek(bool on);
    bool Century() const;
    void SetCentury(bool on);
    int Epoch() const;
    // Clamped: 0 gives 1900, below 100 gives 100, 3000 or more gives 2999.
    void SetEpoch(int year);
    TDateFormat DateFormat() const { return m_dateFormat; }
    // Passes the ordinal (dfWinDefault as 99) and sets the short date pattern and separator to match.
    void SetDateFormat(TDateFormat format);
    int LockTimeout() const;
    void SetLockTimeout(int seconds);
    int MemoBlockSize() const;
    void SetMemoBlockSize(int size);

    const std::string& ShortDatePattern() const;
    char DateSeparator() const;

private:
    TDateFormat m_dateFormat = dfWinDefault;
};

} // namespace store
