/*
 * Keeps one process-wide set of screen hooks. Start-up code installs the set, callers read it
 * through current(), and restrict() switches off capabilities whose hook is empty. The audit
 * registration reports the same set, so a hook added to the struct needs a line there, and one in
 * restrict() if it stands behind an action.
 */
#include "features/orders/detail/pages/order_detail_screens.h"
#include "features/features_namespace.h"

#include "features/orders/detail/pages/order_detail_capabilities.h"
#include "core/startup/hook_audit.h"

namespace features::orders {

namespace {

// Built on first use, so it exists whenever start-up code reaches it, whatever the order of static
// initialisation.
OrderDetailScreens &installed()
{
    static OrderDetailScreens screens;
    return screens;
}

const core::HookAudit::Registration orderDetailScreensAudit("OrderDetailScreens", [](core::HookAudit::Sheet &sheet) {
    const OrderDetailScreens &screens = installed();
    sheet.coversStruct<OrderDetailScreens>();
    sheet.hook("openLinkedOffer", screens.openLinkedOffer);
    sheet.hook("openRecordAccess", screens.openRecordAccess);
    sheet.hook("openAccounting", screens.openAccounting);
    sheet.hook("openWorkOrder", screens.openWorkOrder);
    sheet.hook("launchRevisionRequest", screens.launchRevisionRequest);
    sheet.hook("launchSalesOffer", screens.launchSalesOffer);
    sheet.hook("openRevisionDetail", screens.openRevisionDetail);
});

} // namespace

// Replaces the whole set: installing one with just openAccounting filled empties the other hooks.
// References from current() stay valid and show the new set.
void OrderDetailScreens::install(OrderDetailScreens screens)
{
    installed() = std::move(screens);
}

const OrderDetailScreens &OrderDetailScreens::current()
{
    return installed();
}

// Can take a capability away but not grant one: false stays false even with its screen installed.
// Capabilities without a line here pass through unchanged.
OrderDetailCapabilities OrderDetailScreens::restrict(OrderDetailCapabilities caps) const
{
    caps.canViewLinkedOffer = caps.canViewLinkedOffer && static_cast<bool>(openLinkedOffer);
    caps.canManageAccess = caps.canManageAccess && static_cast<bool>(openRecordAccess);
    caps.canOpenAccounting = caps.canOpenAccounting && static_cast<bool>(openAccounting);
    caps.canOpenWorkOrder = caps.canOpenWorkOrder && static_cast<bool>(openWorkOrder);
    caps.canRequestRevision = caps.canRequestRevision && static_cast<bool>(launchRevisionRequest);
    // Needs both screens; with launchSalesOffer set and openRevisionDetail empty the result is
    // false.
    caps.canOpenPendingRevision =
        caps.canOpenPendingRevision && static_cast<bool>(launchSalesOffer) && static_cast<bool>(openRevisionDetail);
    return caps;
}

} // namespace features::orders
