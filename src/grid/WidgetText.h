#pragma once

#include "store/Cp949.h"

#include <QString>

#include <optional>
#include <string>
#include <string_view>

// Texts cross between the CP949 bytes of the data and the widgets here, and nowhere else.
namespace widgettext {

// Bytes that are not CP949 show as U+FFFD, visibly damaged rather than dropped.
inline QString FromCp949(std::string_view bytes)
{
    return QString::fromStdString(cp949::ToUtf8Lossy(bytes));
}

// nullopt when the text holds a character CP949 cannot store.
inline std::optional<std::string> ToCp949(const QString& text)
{
    return cp949::FromUtf8(text.toStdString());
}

} // namespace widgettext
