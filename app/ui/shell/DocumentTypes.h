#pragma once
// Velmar's two documents as the desktop knows them: the MIME types of the installed
// shared-mime-info file (data/mime.xml.in, named from the same reverse-domain identifier) and
// the open panels' filters (the widget dialog matches them in any case, as the hand-over does).
#include <QString>

enum VL_DOCUMENT {
    VL_DOC_SETTINGS = 0,  // "vls"
    VL_DOC_PROFILE = 1    // "vlprof"
};

QString VlDocumentMimeType(VL_DOCUMENT eDocument);
QString VlDocumentExtension(VL_DOCUMENT eDocument);
// The open panel's filter: the type's comment and its pattern.
QString VlDocumentFilter(VL_DOCUMENT eDocument);
