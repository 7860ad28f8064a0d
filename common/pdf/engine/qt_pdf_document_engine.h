#pragma once

#include "common/common_namespace.h"
#include "common/pdf/pdf_document_engine.h"

class QPdfDocument;

namespace common {

// A viewer document read and rendered by Qt's PDF module.
class QtPdfDocumentEngine : public PdfDocumentEngine {
public:
    QtPdfDocumentEngine();
    ~QtPdfDocumentEngine() override;

    int load(const QString &filePath) override;
    void close() override;
    int pageCount() const override;
    QSizeF pagePointSize(int page) const override;
    QImage render(int page, const QSize &pixelSize, const QRect &clip) override;

private:
    QPdfDocument *document_;
};

} // namespace common
