/*
 * Keeps one process-wide OrderDocumentViews value in a function-local static: install replaces it
 * whole, current returns a reference to it, default-constructed until then.
 */
#include "features/orders/widgets/order_document_views.h"
#include "features/features_namespace.h"

namespace features::orders {

namespace {

OrderDocumentViews &installed()
{
    static OrderDocumentViews views;
    return views;
}

} // namespace

void OrderDocumentViews::install(OrderDocumentViews views)
{
    installed() = std::move(views);
}

const OrderDocumentViews &OrderDocumentViews::current()
{
    return installed();
}

} // namespace features::orders
