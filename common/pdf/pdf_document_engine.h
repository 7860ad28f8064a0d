#pragma once

#include "common/common_namespace.h"

#include <QImage>
#include <QRect>
#include <QSize>
#include <QSizeF>
#include <QString>

namespace common {

// One open PDF document as the viewer reads it: the part of the viewer that needs the PDF
// renderer, which lives in a library of its own that is loaded when a document is first opened.
class PdfDocumentEngine {
public:
    virtual ~PdfDocumentEngine() = default;

    // 0 when the document at `filePath` is open, otherwise the renderer's error number. Any
    // document open before is closed first.
    virtual int load(const QString &filePath) = 0;
    virtual void close() = 0;
    virtual int pageCount() const = 0;
    virtual QSizeF pagePointSize(int page) const = 0;
    // Page `page` (zero-based) scaled to `pixelSize` with its annotations; when `clip` is not null,
    // only that part of the scaled page (in its pixels).
    virtual QImage render(int page, const QSize &pixelSize, const QRect &clip) = 0;
};

} // namespace common
