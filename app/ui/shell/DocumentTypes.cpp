#include "app/ui/shell/DocumentTypes.h"

#include <algorithm>

#include <QFile>
#include <QFileInfo>

#include "shared/VlAppIds.h"

namespace {

struct SDocumentType {
    const char* pcSuffix;  // after the reverse-domain identifier, as the bundle's types
    const char* pcExtension;
    const char* pcComment;  // the comment of the MIME type
    // The MIME type's magic: the bytes a file of the type starts with (data/mime.xml.in).
    const char* pcMagic;
    int nMagic;
};

// The settings file's header chunk: tag 1, length 42, "Velmar" in 16-bit characters and its
// terminator; the profile's first line.
const char kSettingsMagic[] = "\x01\x2a\x00\x00\x00V\0e\0l\0m\0a\0r\0\0\0";
const char kProfileMagic[] = "program_name=Velmar\n";

const SDocumentType kDocumentTypes[] = {
    {"-settings-file", "vls", "Velmar settings file", kSettingsMagic, sizeof(kSettingsMagic) - 1},
    {"-profile-file", "vlprof", "Velmar monitor profile", kProfileMagic, sizeof(kProfileMagic) - 1},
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

VL_DOCUMENT_MATCH VlDocumentOfFile(const QString& path, VL_DOCUMENT* peDocument, QString* pError)
{
    const QString suffix = QFileInfo(path).suffix();
    for (const VL_DOCUMENT e : {VL_DOC_SETTINGS, VL_DOC_PROFILE}) {
        if (suffix.compare(VlDocumentExtension(e), Qt::CaseInsensitive) == 0) {
            *peDocument = e;
            return VL_MATCH_EXTENSION;
        }
    }
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        if (pError)
            *pError = file.errorString();
        return VL_MATCH_UNREADABLE;
    }
    int nLongest = 0;
    for (const SDocumentType& type : kDocumentTypes)
        nLongest = std::max(nLongest, type.nMagic);
    const QByteArray head = file.read(nLongest);
    for (const VL_DOCUMENT e : {VL_DOC_SETTINGS, VL_DOC_PROFILE}) {
        const SDocumentType& type = kDocumentTypes[e];
        if (head.startsWith(QByteArray::fromRawData(type.pcMagic, type.nMagic))) {
            *peDocument = e;
            return VL_MATCH_CONTENT;
        }
    }
    return VL_MATCH_NONE;
}
