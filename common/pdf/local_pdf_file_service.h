#pragma once

#include "common/common_namespace.h"

#include <QByteArray>
#include <QString>

namespace common {

// Where generated PDFs live and how they reach the user's own PDF application.
//
// Documents are written into a folder of this user only (owner-only permissions), never into the
// shared temporary folder where another account could read them or plant a link under the name
// we are about to write. Every write goes to a fresh temporary file in the same folder that then
// replaces the target in one step, so a reader never sees half a document and a symbolic link
// planted under the target name is replaced, not followed.
class LocalPdfFileService {
public:
    // The private folder for generated PDFs, created with owner-only permissions when missing.
    // Throws LocalPdfFileException when it cannot be made private (for example when the path is
    // a link or belongs to another account).
    static QString ensureTemporaryDirectory();

    // Writes `bytes` as `fileName` (sanitised) into the private folder; gives the full path.
    static QString writeDocument(const QString &fileName, const QByteArray &bytes);

    // Copies the document to the user's Downloads folder under `fileName` (sanitised, replacing
    // what was there) and opens that copy with the default PDF application. A copy problem
    // falls back to opening `sourcePath` itself; no application to open it throws
    // LocalPdfNoViewerException naming the file (or the launcher's MissingPluginException when
    // this host cannot open files at all).
    static void openOnComputer(const QString &fileName, const QString &sourcePath);

    // A file name that is safe to create: control characters removed, path separators replaced,
    // ending in ".pdf", at most 255 bytes in UTF-8 with the ".pdf" kept.
    static QString sanitizeFileName(const QString &fileName);

    // Atomically replaces `targetPath` with `bytes`, never following a link at `targetPath`.
    static void writeFileAtomically(const QString &targetPath, const QByteArray &bytes);

    // Tests: use these folders instead of the platform's (empty: back to the platform's).
    static void setDirectoriesForTesting(const QString &temporaryDirectory,
                                         const QString &downloadsDirectory);

private:
    static QString downloadsDirectory();
    static void makePrivateDirectory(const QString &path);
};

} // namespace common
