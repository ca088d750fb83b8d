#pragma once

#include <QString>

#include <string>
#include <string_view>

namespace kavrel {

// A UTF-8 text of the core as Qt shows it: its CR LF line breaks become Qt's LF.
QString to_qt(std::string_view text);

// What a control holds, as the UTF-8 bytes the core works with.
std::string from_qt(const QString& text);

} // namespace kavrel
