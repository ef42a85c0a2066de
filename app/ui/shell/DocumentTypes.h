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

enum VL_DOCUMENT_MATCH {
    VL_MATCH_NONE = 0,       // readable, but neither extension nor first bytes are Velmar's
    VL_MATCH_EXTENSION = 1,  // by its extension, in any case
    VL_MATCH_CONTENT = 2,    // by its first bytes, as the installed MIME type's magic
    VL_MATCH_UNREADABLE = 3  // no extension of ours and the file cannot be read
};
// Which document a file is: by its extension first, as the desktop's globs; else by the first
// bytes, as the MIME magic recognises a file without one. *pError: why an unreadable file was.
VL_DOCUMENT_MATCH VlDocumentOfFile(const QString& path, VL_DOCUMENT* peDocument, QString* pError = nullptr);
