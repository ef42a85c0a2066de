#pragma once
// Bridges between the wide strings of the interfaces (UTF-16 code units, one per wchar_t) and
// QString. Included only from .cpp files that talk to Qt; interface headers carry std types.
//
// Both sides hold UTF-16, so units are copied as they are (lone surrogates included).
// QString::fromStdWString/toStdWString are not used: on Linux they treat wchar_t as UCS-4.
// An element that is no UTF-16 unit (above 0xFFFF or negative) becomes U+FFFD.
#include <cstdint>
#include <string>

#include <QString>

inline QString VlString2QString(const std::wstring& text)
{
    QString result(static_cast<qsizetype>(text.size()), Qt::Uninitialized);
    QChar* pOut = result.data();
    for (std::size_t i = 0; i < text.size(); ++i) {
        const uint32_t u = static_cast<uint32_t>(text[i]);
        pOut[i] = QChar(static_cast<char16_t>(u <= 0xFFFF ? u : 0xFFFD));
    }
    return result;
}

inline std::wstring QString2VlString(const QString& text)
{
    std::wstring result(static_cast<std::size_t>(text.size()), L'\0');
    const QChar* pIn = text.constData();
    for (std::size_t i = 0; i < result.size(); ++i)
        result[i] = static_cast<wchar_t>(pIn[i].unicode());
    return result;
}
