/*
 * Builds one icon holding a PNG per size in VELMAR_ICON_SIZES, each taken from a resource path
 * made of the size and the reverse domain name.
 */
#include "data/AppIcon.h"

#include <QString>

#include "shared/VlAppIds.h"

QIcon VlAppIcon()
{
    QIcon icon;
    for (const int nSize : {VELMAR_ICON_SIZES})
        icon.addFile(
            QStringLiteral(":/velmar/icons/%1x%1/%2.png").arg(nSize).arg(QLatin1String(kVlReverseDomain)),
            QSize(nSize, nSize));
    return icon;
}
