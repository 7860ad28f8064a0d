/*
 * Holds the one set of view factories the process shares: install() replaces it, current() reads
 * it, and a startup audit entry lists its four hooks.
 */
#include "features/orders/documents/widgets/order_document_views.h"
#include "features/features_namespace.h"
#include "core/startup/hook_audit.h"

namespace features::orders {

namespace {

// Created on first call, so static initialisers in other files can use it in any order.
OrderDocumentViews &installed()
{
    static OrderDocumentViews views;
    return views;
}

const core::HookAudit::Registration orderDocumentViewsAudit("OrderDocumentViews", [](core::HookAudit::Sheet &sheet) {
    const OrderDocumentViews &views = installed();
    sheet.coversStruct<OrderDocumentViews>();
    sheet.hook("sectionCard", views.sectionCard);
    sheet.hook("sectionTitle", views.sectionTitle);
    sheet.hook("currencyToggle", views.currencyToggle);
    sheet.hook("tankDrawing", views.tankDrawing);
});

} // namespace

void OrderDocumentViews::install(OrderDocumentViews views)
{
    // Replaces the whole set: a hook left empty in the new one is cleared.
    installed() = std::move(views);
}

const OrderDocumentViews &OrderDocumentViews::current()
{
    return installed();
}

} // namespace features::orders
