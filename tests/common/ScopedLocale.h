#pragma once

#include <clocale>
#include <string>

// Sets the C library's locale for the lifetime of the object, as QApplication does from the
// environment, and puts the previous one back. Ok() is false when the locale is not installed.
class ScopedLocale {
public:
    explicit ScopedLocale(const char* name)
    {
        if (const char* previous = std::setlocale(LC_ALL, nullptr))
            m_previous = previous;
        m_ok = std::setlocale(LC_ALL, name) != nullptr;
    }
    ~ScopedLocale() { std::setlocale(LC_ALL, m_previous.c_str()); }
    ScopedLocale(const ScopedLocale&) = delete;
    ScopedLocale& operator=(const ScopedLocale&) = delete;

    bool Ok() const { return m_ok; }

private:
    std::string m_previous = "C";
    bool m_ok = false;
};

// A locale that writes and reads numbers with a decimal comma (Debian's locales-all has it).
inline constexpr const char* kCommaDecimalLocale = "de_DE.UTF-8";
