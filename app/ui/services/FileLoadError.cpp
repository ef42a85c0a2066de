/*
 * Builds the text a window shows for a file that failed to load, always ending with the result
 * code in hexadecimal.
 */
#include "app/ui/services/FileLoadError.h"

#include "app/profile/model/CProfileFile.h"
#include "app/ui/services/StringBridges.h"

QString FileLoadErrorText(const QString& fileName, tVlResult result, const QString& reason)
{
    // The code is eight upper-case hex digits, zero-padded; a result of 255 gives "000000FF".
    const QString code =
        QStringLiteral("%1").arg(static_cast<uint32_t>(result), 8, 16, QLatin1Char('0')).toUpper();
    if (reason.isEmpty())
        return QStringLiteral("Unable to load \"%1\". Error code: 0x%2.").arg(fileName, code);
    return QStringLiteral("%1\nError code: 0x%2.").arg(reason, code);
}

QString ProfileLoadErrorText(const QString& fileName, tVlResult result, const SProfileLoadReport& report)
{
    // The profile report's wording becomes the reason; an empty wording falls back to the generic
    // line.
    return FileLoadErrorText(fileName, result,
                             VlString2QString(ProfileLoadProblem(report, QString2VlString(fileName))));
}
