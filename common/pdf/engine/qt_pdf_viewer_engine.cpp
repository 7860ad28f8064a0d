/*
 * Hands out one shared engine object through a C-named function.
 */
#include "common/common_namespace.h"
#include "common/pdf/engine/qt_pdf_viewer_engine.h"

#include "common/pdf/engine/qt_pdf_document_engine.h"

namespace common {

std::unique_ptr<PdfDocumentEngine> QtPdfViewerEngine::createDocument()
{
    return std::make_unique<QtPdfDocumentEngine>();
}

} // namespace common

// The library's only exported symbol.
extern "C" Q_DECL_EXPORT common::PdfViewerEngine *korvaline_pdf_viewer_api()
{
    // Built on the first call and kept by the library, so callers must not delete it.
    static common::QtPdfViewerEngine engine;
    return &engine;
}
