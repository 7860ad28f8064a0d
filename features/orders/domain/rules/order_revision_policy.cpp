/*
 * Decides which step of a revision a user may take, from the user's rights and the state of the
 * order and revision. The rules are stateless and follow the revision's path: a request on an
 * approved order, an offer while it is pendingOffer, then approval while it is
 * pendingCustomerApproval. Rejecting is open in both waiting states, while cancelling also reaches
 * the approved revision in force. The price rules at the end stand apart from that path and decide
 * who sees or edits the amounts.
 */
#include "features/orders/domain/rules/order_revision_policy.h"
#include "features/features_namespace.h"

#include "features/auth/domain/user_edit_policy.h"
#include "features/offers/domain/offer_edit_policy.h"
#include "features/offers/domain/offer_visibility.h"
#include "features/orders/domain/rules/order_production_stage_resolver.h"

namespace features::orders {

namespace {

// The shared shortcut of the role tests below. It widens who may act, but the callers that look at
// a status still do so themselves, so a manager cannot skip a step.
bool isManagerial(const auth::AppUser &user)
{
    return auth::UserEditPolicy::isRootUser(user) || user.isManager();
}

} // namespace

bool OrderRevisionPolicy::canRequestRevision(const Order &order, const std::optional<auth::AppUser> &user,
                                             const std::optional<OrderRevision> &pendingRevision)
{
    // A caller that leaves out `pendingRevision` gets no check for a waiting revision and has to
    // rule that out itself.
    if (!user || order.status != OrderStatus::approved || pendingRevision
        || OrderProductionStageResolver::isFullyCompleted(order))
        return false;
    return isManagerial(*user) || user->enterProductionStages() || user->enterAssemblyAndDelivery();
}

bool OrderRevisionPolicy::canCreateRevisionOffer(const OrderRevision &revision, const std::optional<auth::AppUser> &user)
{
    if (!user || revision.status != OrderRevisionStatus::pendingOffer)
        return false;
    return isManagerial(*user) || user->createQuotes() || user->createOrders();
}

bool OrderRevisionPolicy::canApproveRevision(const OrderRevision &revision, const std::optional<auth::AppUser> &user)
{
    if (!user || revision.status != OrderRevisionStatus::pendingCustomerApproval)
        return false;
    return isManagerial(*user) || user->createQuotes() || user->createOrders() || user->approveOrders();
}

bool OrderRevisionPolicy::canRejectRevision(const OrderRevision &revision, const std::optional<auth::AppUser> &user)
{
    if (!user)
        return false;
    if (revision.status != OrderRevisionStatus::pendingOffer
        && revision.status != OrderRevisionStatus::pendingCustomerApproval)
        return false;
    if (isManagerial(*user))
        return true;
    // Once the customer has to decide, having requested the revision is no longer enough. A
    // requester without other rights may reject at pendingOffer but not here, while a user with
    // only approveOrders may reject here but not at pendingOffer.
    if (revision.status == OrderRevisionStatus::pendingCustomerApproval)
        return canApproveRevision(revision, user);
    return user->createQuotes() || user->createOrders() || isRevisionRequester(revision, *user);
}

bool OrderRevisionPolicy::canCancelRevision(const Order &order, const OrderRevision &revision,
                                            const std::optional<auth::AppUser> &user)
{
    if (!user || !isManagerial(*user))
        return false;
    switch (revision.status) {
    case OrderRevisionStatus::pendingOffer:
    case OrderRevisionStatus::pendingCustomerApproval:
        return true;
    case OrderRevisionStatus::approved:
        // Of the approved revisions only the one in force qualifies: with revision 3 active,
        // approved revision 2 is refused. OrderRevisionRevertService throws on the same mismatch.
        return revision.revisionNumber == order.activeRevisionNumber;
    default:
        return false;
    }
}

bool OrderRevisionPolicy::hasCommercialRevisionAccess(const auth::AppUser &user)
{
    return isManagerial(user) || user.createQuotes();
}

bool OrderRevisionPolicy::canViewRevisionPricing(const std::optional<auth::AppUser> &user)
{
    return user && hasCommercialRevisionAccess(*user);
}

bool OrderRevisionPolicy::canViewConfiguratorPricing(bool revisionMode, const std::optional<auth::AppUser> &user)
{
    // Outside revision mode the prices show for everyone, even with no user given.
    if (!revisionMode)
        return true;
    return user && hasCommercialRevisionAccess(*user);
}

bool OrderRevisionPolicy::canEditRevisionPricing(const Order &order, const OrderRevision &revision,
                                                 const std::optional<offers::Offer> &revisionOffer,
                                                 const std::optional<auth::AppUser> &user)
{
    // The offer's own edit policy has to agree first, for managers too; the revision's status can
    // only narrow its answer.
    if (!user || !revisionOffer || !offers::OfferEditPolicy::canEditOfferPricing(*revisionOffer, user))
        return false;
    if (revision.status == OrderRevisionStatus::pendingCustomerApproval)
        return true;
    return revision.status == OrderRevisionStatus::approved && revision.revisionNumber == order.activeRevisionNumber;
}

bool OrderRevisionPolicy::isRevisionRequester(const OrderRevision &revision, const auth::AppUser &user)
{
    // A missing or blank requester ends up empty and is refused before the match, so a revision
    // without a requester counts as nobody's.
    const QString requester = revision.requestedByUserId.value_or(QString()).trimmed();
    return !requester.isEmpty() && offers::OfferOwnerIdentity::matchesViewer(requester, user);
}

} // namespace features::orders
