#pragma once

#include "common/common_namespace.h"
#include "common/pdf/pdf_viewer_engine.h"

namespace common {

// The library's entry: documents rendered by Qt's PDF module.
class QtPdfViewerEngine : public PdfViewerEngine {
public:
    std::unique_ptr<PdfDocumentEngine> createDocument() override;
};

} // namespace common
