/*
 * Converts between QString, the core's wide strings and UTF-8 byte strings.
 */
#include "app/ui/services/StringBridges.h"

#include <QByteArray>

std::wstring& QString2VlString(std::wstring& out, const QString& text)
{
    out = QString2VlString(text);
    return out;
}

QString Utf8String2QString(const std::string& text)
{
    // The explicit length keeps embedded null characters instead of stopping at the first one.
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

std::string QString2Utf8String(const QString& text)
{
    const QByteArray bytes = text.toUtf8();
    return std::string(bytes.constData(), static_cast<std::size_t>(bytes.size()));
}
