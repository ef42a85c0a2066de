#pragma once
// Text bridges every window of the application uses between the wide strings of the core and
// the libraries (UTF-16 code units) and QString, and between UTF-8 and QString.
#include <string>

#include <QString>

#include "platform/qt/VlQtStrings.h"

// Wide text into the out parameter, which is also returned.
std::wstring& QString2VlString(std::wstring& out, const QString& text);

QString Utf8String2QString(const std::string& text);
std::string QString2Utf8String(const QString& text);
