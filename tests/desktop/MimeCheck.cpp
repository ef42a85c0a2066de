// velmar-mimecheck: what the desktop's MIME database (XDG_DATA_DIRS) makes of files, next to the
// types the program names. "types" prints the program's settings and profile types; "of FILE..."
// prints one type per file, by name and content as a file manager asks.
#include <cstdio>

#include <QCoreApplication>
#include <QMimeDatabase>
#include <QStringList>

#include "app/ui/shell/DocumentTypes.h"

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = QCoreApplication::arguments().mid(1);
    if (args.value(0) == QLatin1String("types")) {
        std::printf("%s\n%s\n", qPrintable(VlDocumentMimeType(VL_DOC_SETTINGS)),
                    qPrintable(VlDocumentMimeType(VL_DOC_PROFILE)));
        return 0;
    }
    if (args.value(0) != QLatin1String("of"))
        return 2;
    QMimeDatabase db;
    for (const QString& file : args.mid(1))
        std::printf("%s\n", qPrintable(db.mimeTypeForFile(file).name()));
    return 0;
}
