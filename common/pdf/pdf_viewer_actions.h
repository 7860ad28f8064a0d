#pragma once

#include "common/common_namespace.h"

#include <QString>

class QWidget;

namespace common {

// What the PDF viewers' header buttons do, the same for every document.
class PdfViewerActions {
public:
    // The buttons' texts and tooltips in the current language; `shareButton` may be null.
    static void relabel(QWidget *openButton, QWidget *shareButton);
    // A copy of the file in Downloads, opened; a failure is logged and shown over `context`.
    static void openOnComputer(QWidget *context, const QString &fileName, const QString &filePath);
    // The file through the platform's share channel; a failure is shown over `context`.
    static void share(QWidget *context, QWidget *shareButton, const QString &filePath, const QString &fileName);
};

} // namespace common
