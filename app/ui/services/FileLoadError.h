#pragma once
// What a window tells the user about a file it could not load.
#include <QString>

#include "shared/VlResult.h"

struct SProfileLoadReport;

// What is wrong in words when reason says it, the code on its own line; without a reason only
// that the file could not be loaded, with the code.
QString FileLoadErrorText(const QString& fileName, tVlResult result, const QString& reason = QString());
// The same for a profile file, the words taken from its load report.
QString ProfileLoadErrorText(const QString& fileName, tVlResult result, const SProfileLoadReport& report);
