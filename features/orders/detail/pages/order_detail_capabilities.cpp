/*
 * Gathers the answers of the separate order, offer and revision rules into one plain value that
 * the action layout and the screen can read. The rules themselves live in the policy classes; this
 * code combines them and deals with a user, record or revision that is absent.
 */
#include "features/orders/detail/pages/order_detail_capabilities.h"
#include "features/features_namespace.h"

#include "features/offers/utils/offer_delete_policy.h"
#include "features/orders/domain/rules/financial_record_visibility_policy.h"
#include "features/orders/domain/rules/order_approval_policy.h"
#include "features/orders/domain/rules/order_cancel_policy.h"
#include "features/orders/domain/rules/order_hold_policy.h"
#include "features/orders/detail/order_linked_offer_policy.h"
#include "features/orders/domain/rules/order_logistics_policy.h"
#include "features/orders/domain/rules/order_production_stage_policy.h"
#include "features/orders/domain/rules/order_production_stage_resolver.h"
#include "features/orders/domain/rules/order_record_access_policy.h"
#include "features/orders/domain/rules/order_revision_policy.h"
#include "features/orders/documents/order_workshop_pdf_policy.h"

namespace features::orders {

OrderDetailCapabilities OrderDetailCapabilities::resolve(const std::optional<FinancialRecord> &financialRecord,
                                                         const std::optional<offers::Offer> &linkedOffer,
                                                         const Order &order,
                                                         const std::optional<OrderRevision> &pendingRevision,
                                                         const std::optional<auth::AppUser> &user)
{
    OrderDetailCapabilities caps;
    caps.canViewLinkedOffer = user && OrderLinkedOfferPolicy::canViewLinkedOffer(linkedOffer, order, user);
    caps.canCancel = OrderCancelPolicy::canCancelOrder(order, user);
    caps.canReactivate = OrderCancelPolicy::canReactivateOrder(order, user);
    caps.canSetHold = OrderHoldPolicy::canSetHoldOnDetail(order, user);
    caps.canClearHold = OrderHoldPolicy::canClearHold(order, user);
    caps.canApprove = user && OrderApprovalPolicy::canApproveOrder(order, user);
    // Rejecting has no rule of its own here. It takes over the approve flag, so this line must
    // stay below the one that sets it.
    caps.canReject = caps.canApprove;
    // Depends on the user alone; the state of the order plays no part.
    caps.canDelete = offers::OfferDeletePolicy::canDeleteRecords(user);
    // The user test has to come first, because dereferencing an empty optional is undefined
    // behaviour.
    caps.canManageAccess = user && OrderRecordAccessPolicy::canManageOrderAccess(order, *user);
    caps.canSetAssemblyDate = OrderLogisticsPolicy::canSetAssemblyDate(order, user);
    caps.canClearAssemblyDate = OrderLogisticsPolicy::canClearAssemblyDate(order, user);
    caps.showAssemblySection = OrderLogisticsPolicy::shouldShowAssemblySection(order, user);
    caps.canOpenWorkOrder = OrderWorkshopPdfPolicy::canGenerateWorkshopPdf(order, user);
    // Without a record the flag stays false, whatever the user may see.
    caps.canOpenAccounting =
        financialRecord.has_value() && FinancialRecordVisibilityPolicy::canViewFinancialRecordForOrder(order, user);
    caps.canRequestRevision = OrderRevisionPolicy::canRequestRevision(order, user, pendingRevision);
    // One of the three rights is enough, but only while a revision is pending; that test also
    // protects the dereferences. The pricing right is asked of the user alone.
    caps.canOpenPendingRevision = pendingRevision
        && (OrderRevisionPolicy::canCreateRevisionOffer(*pendingRevision, user)
            || OrderRevisionPolicy::canApproveRevision(*pendingRevision, user)
            || OrderRevisionPolicy::canViewRevisionPricing(user));
    // Both tests must pass before a label is set, so an empty label means there is no stage to
    // offer to this user.
    if (OrderProductionStagePolicy::canCompleteNextStage(order, user) && OrderProductionStageResolver::hasRemainingStages(order))
        caps.nextStageLabel = OrderProductionStageResolver::nextStageLabel(order);
    return caps;
}

} // namespace features::orders
