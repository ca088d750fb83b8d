/*
 * Converts between UTF-8 and QString; CR LF becomes LF going in and is not restored coming back.
 */
#include "qt_text.h"

namespace kavrel {

QString to_qt(std::string_view text)
{
    QString converted = QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
    converted.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    return converted;
}

std::string from_qt(const QString& text) { return text.toStdString(); }

} // namespace kavrel
