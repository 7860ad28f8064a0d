/*
 * Keeps one process-wide set of document functions, created empty on first use; install() replaces
 * the whole set, and current() refers to that same object.
 */
#include "features/orders/pages/order_documents/order_document_pdfs.h"
#include "features/features_namespace.h"

namespace features::orders {

namespace {

OrderDocumentPdfs &installed()
{
    static OrderDocumentPdfs pdfs;
    return pdfs;
}

} // namespace

void OrderDocumentPdfs::install(OrderDocumentPdfs pdfs)
{
    installed() = std::move(pdfs);
}

const OrderDocumentPdfs &OrderDocumentPdfs::current()
{
    return installed();
}

} // namespace features::orders
