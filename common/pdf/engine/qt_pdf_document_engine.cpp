/*
 * Forwards document calls to one QPdfDocument, owned from construction to destruction, and passes
 * load results on as plain integers.
 */
#include "common/common_namespace.h"
#include "common/pdf/engine/qt_pdf_document_engine.h"

#include <QPdfDocument>
#include <QPdfDocumentRenderOptions>

namespace common {

QtPdfDocumentEngine::QtPdfDocumentEngine()
    : document_(new QPdfDocument)
{
}

QtPdfDocumentEngine::~QtPdfDocumentEngine()
{
    delete document_;
}

int QtPdfDocumentEngine::load(const QString &filePath)
{
    document_->close();
    // The cast exposes QPdfDocument::Error as a number, with 0 for success.
    return int(document_->load(filePath));
}

void QtPdfDocumentEngine::close()
{
    document_->close();
}

int QtPdfDocumentEngine::pageCount() const
{
    return document_->pageCount();
}

QSizeF QtPdfDocumentEngine::pagePointSize(int page) const
{
    return document_->pagePointSize(page);
}

QImage QtPdfDocumentEngine::render(int page, const QSize &pixelSize, const QRect &clip)
{
    QPdfDocumentRenderOptions options;
    options.setRenderFlags(QPdfDocumentRenderOptions::RenderFlag::Annotations);
    if (clip.isNull())
        return document_->render(page, pixelSize, options);
    // With a clip, pixelSize is the size of the whole scaled page: a 256 x 256 clip of a 2000 x
    // 3000 page returns 256 x 256 pixels.
    options.setScaledSize(pixelSize);
    options.setScaledClipRect(clip);
    return document_->render(page, clip.size(), options);
}

} // namespace common
