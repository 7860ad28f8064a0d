/*
 * Decides what the revision detail screen offers, in two steps. The first asks the revision and
 * access policies about each permission and gathers the answers as plain flags. The second
 * combines those flags with the revision's status into the visible buttons and the actions kept
 * behind a sheet. Neither step changes the order or the revision, so a caller can repeat both
 * whenever its data changes.
 */
#include "features/orders/revisions/pages/order_revision_detail_capabilities.h"
#include "features/features_namespace.h"

#include "features/orders/domain/rules/order_record_access_policy.h"
#include "features/orders/domain/rules/order_revision_policy.h"

namespace features::orders {

OrderRevisionDetailCapabilities OrderRevisionDetailCapabilities::resolve(const Order &order, const OrderRevision &revision,
                                                                         const std::optional<offers::Offer> &revisionOffer,
                                                                         const std::optional<auth::AppUser> &user)
{
    OrderRevisionDetailCapabilities caps;
    caps.canCreateOffer = OrderRevisionPolicy::canCreateRevisionOffer(revision, user);
    caps.canApprove = OrderRevisionPolicy::canApproveRevision(revision, user);
    caps.canReject = OrderRevisionPolicy::canRejectRevision(revision, user);
    caps.canCancel = OrderRevisionPolicy::canCancelRevision(order, revision, user);
    // The user is tested first because both checks dereference it. Commercial access or access to
    // this particular order is enough.
    caps.canOpenOffers = user
        && (OrderRevisionPolicy::hasCommercialRevisionAccess(*user) || OrderRecordAccessPolicy::hasOrderAccess(order, *user));
    caps.canViewPricing = OrderRevisionPolicy::canViewRevisionPricing(user);
    caps.canEditPricing = OrderRevisionPolicy::canEditRevisionPricing(order, revision, revisionOffer, user);
    return caps;
}

QString orderRevisionDetailActionName(OrderRevisionDetailActionId id)
{
    QString name;
    // There is no default, so a compiler that warns about switches can point out an enumerator
    // added later; until it is handled, its name would be the bare prefix.
    switch (id) {
    case OrderRevisionDetailActionId::createOffer: name = QStringLiteral("createOffer"); break;
    case OrderRevisionDetailActionId::approve: name = QStringLiteral("approve"); break;
    case OrderRevisionDetailActionId::editPricing: name = QStringLiteral("editPricing"); break;
    case OrderRevisionDetailActionId::reject: name = QStringLiteral("reject"); break;
    case OrderRevisionDetailActionId::cancel: name = QStringLiteral("cancel"); break;
    case OrderRevisionDetailActionId::close: name = QStringLiteral("close"); break;
    }
    return QStringLiteral("OrderRevisionDetailActionId.") + name;
}

OrderRevisionDetailActionLayout OrderRevisionDetailActionLayout::resolve(const OrderRevisionDetailCapabilities &caps,
                                                                         const OrderRevision &revision)
{
    using Id = OrderRevisionDetailActionId;
    OrderRevisionDetailActionLayout layout;
    // Once decided, a revision offers no create, approve or reject, even if the flags allow them.
    // Close is added without a condition, so this branch never returns an empty layout.
    if (!revision.isPending()) {
        if (caps.canEditPricing)
            layout.primaryActions << Id::editPricing;
        layout.primaryActions << Id::close;
        // After the decision, only an approved revision can still be cancelled.
        if (revision.status == OrderRevisionStatus::approved && caps.canCancel)
            layout.sheetActions << Id::cancel;
        return layout;
    }
    // The order of these appends is the order on screen. Without any permission the layout stays
    // empty, and the page then draws no button area.
    if (caps.canCreateOffer)
        layout.primaryActions << Id::createOffer;
    if (caps.canApprove)
        layout.primaryActions << Id::approve;
    if (caps.canEditPricing)
        layout.primaryActions << Id::editPricing;
    if (caps.canReject)
        layout.sheetActions << Id::reject;
    if (caps.canCancel)
        layout.sheetActions << Id::cancel;
    return layout;
}

} // namespace features::orders
