/*
 * Turns the capability flags of one order into three lists of action ids. A flag that is off adds
 * nothing, so a list closes up around missing actions, and the order of the tests is the display
 * order. The result depends on the two arguments alone, so a change in either means resolving
 * again.
 */
#include "features/orders/detail/pages/order_detail_action_layout.h"
#include "features/features_namespace.h"

namespace features::orders {

OrderDetailActionLayout OrderDetailActionLayout::resolve(const OrderDetailCapabilities &caps, bool linkedOfferLoaded)
{
    OrderDetailActionLayout layout;
    if (caps.canViewLinkedOffer && linkedOfferLoaded)
        layout.shortcuts << OrderDetailActionId::viewLinkedOffer;
    if (caps.canOpenWorkOrder)
        layout.shortcuts << OrderDetailActionId::workOrder;
    if (caps.canOpenAccounting)
        layout.shortcuts << OrderDetailActionId::accounting;

    if (caps.canApprove)
        layout.primary << OrderDetailActionId::approve;
    if (caps.canOpenPendingRevision)
        layout.primary << OrderDetailActionId::openPendingRevision;
    if (caps.canReactivate)
        layout.primary << OrderDetailActionId::reactivate;
    if (caps.canClearHold)
        layout.primary << OrderDetailActionId::clearHold;
    if (caps.canRequestRevision)
        layout.primary << OrderDetailActionId::requestRevision;

    if (caps.canManageAccess)
        layout.sheet << OrderDetailActionId::recordAccess;
    // Resolved capabilities copy canReject from canApprove, so a reject entry in the sheet comes
    // together with an approve button in the primary list.
    if (caps.canReject)
        layout.sheet << OrderDetailActionId::reject;
    if (caps.canSetHold)
        layout.sheet << OrderDetailActionId::setHold;
    if (caps.canCancel)
        layout.sheet << OrderDetailActionId::cancel;
    if (caps.canDelete)
        layout.sheet << OrderDetailActionId::deleteOrder;
    return layout;
}

} // namespace features::orders
