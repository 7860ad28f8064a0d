/*
 * Resolves the PDF rendering library through cloud::DeferredModule, using the built-in file name
 * unless an override has been stored.
 */
#include "common/common_namespace.h"
#include "common/pdf/pdf_viewer_engine.h"

#include "cloud/deferred_module.h"

namespace common {

namespace {

QByteArray &moduleFileOverride()
{
    static QByteArray fileName;
    return fileName;
}

} // namespace

PdfViewerEngine *PdfViewerEngine::load()
{
    // A reference to the static, so the pointer from constData stays valid during the call.
    const QByteArray &fileName = moduleFileOverride();
    return cloud::DeferredModule::interface<PdfViewerEngine>(
        fileName.isEmpty() ? kModuleFile : fileName.constData(), kEntryPoint);
}

void PdfViewerEngine::setModuleFileForTesting(const QByteArray &fileName)
{
    moduleFileOverride() = fileName;
}

} // namespace common
