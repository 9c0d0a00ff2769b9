#pragma once

#include <QSettings>

namespace statement {

// Where the program keeps what it remembers between runs (column widths, recent projects). Named
// here rather than through the application object, so that tests can point QSettings' user scope
// at a directory of their own.
inline constexpr const char* kSettingsOrganisation = "bid";
inline constexpr const char* kSettingsApplication = "bid";

inline QSettings ProgramSettings()
{
    return QSettings(QString::fromLatin1(kSettingsOrganisation), QString::fromLatin1(kSettingsApplication));
}

} // namespace statement
