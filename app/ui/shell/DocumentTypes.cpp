#include "app/ui/shell/DocumentTypes.h"

#include "shared/VlAppIds.h"

namespace {

struct SDocumentType {
    const char* pcSuffix;  // after the reverse-domain identifier, as the bundle's types
    const char* pcExtension;
    const char* pcComment;  // the comment of the MIME type
};

const SDocumentType kDocumentTypes[] = {
    {"-settings-file", "vls", "Velmar settings file"},
    {"-profile-file", "vlprof", "Velmar monitor profile"},
};

}  // namespace

QString VlDocumentMimeType(VL_DOCUMENT eDocument)
{
    return QStringLiteral("application/x-") + QString::fromLatin1(kVlReverseDomain).toLower() +
           QLatin1String(kDocumentTypes[eDocument].pcSuffix);
}

QString VlDocumentExtension(VL_DOCUMENT eDocument)
{
    return QLatin1String(kDocumentTypes[eDocument].pcExtension);
}

QString VlDocumentFilter(VL_DOCUMENT eDocument)
{
    return QLatin1String(kDocumentTypes[eDocument].pcComment) + QStringLiteral(" (*.") +
           VlDocumentExtension(eDocument) + QLatin1Char(')');
}
