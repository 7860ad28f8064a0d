#pragma once

#include "common/common_namespace.h"
#include "common/pdf/pdf_document_engine.h"

#include <QByteArray>

#include <memory>

namespace common {

// The entry to the library that renders PDF documents for the viewer. The renderer and its
// image decoders are large and most runs never open a document, so the library is loaded on the
// first document instead of at start.
class PdfViewerEngine {
public:
    virtual ~PdfViewerEngine() = default;

    // A new, empty document of the library.
    virtual std::unique_ptr<PdfDocumentEngine> createDocument() = 0;

    // The library's entry, loaded on first use; null (with the loader's reason logged) when it
    // cannot be loaded.
    static PdfViewerEngine *load();

    // Points load() at another library file; an empty name restores the real one.
    static void setModuleFileForTesting(const QByteArray &fileName);

    static constexpr const char *kModuleFile = "libkorvaline_pdf_viewer.so";
    static constexpr const char *kEntryPoint = "korvaline_pdf_viewer_api";
};

} // namespace common
