/*
 * Decides who may complete the next production stage of an order or take back the last one. Both
 * questions first need a signed-in user and a workable order, then ask the stage resolver about
 * progress, and only then look at rights.
 */
#include "features/orders/domain/rules/order_production_stage_policy.h"
#include "features/features_namespace.h"

#include "features/auth/domain/user_edit_policy.h"
#include "features/offers/domain/offer_visibility.h"
#include "features/orders/domain/rules/order_production_stage_resolver.h"

namespace features::orders {

namespace {

bool isWorkable(const Order &order, const std::optional<auth::AppUser> &user)
{
    return user && order.status == OrderStatus::approved && !order.isOnHold;
}

} // namespace

bool OrderProductionStagePolicy::canCompleteNextStage(const Order &order, const std::optional<auth::AppUser> &user)
{
    // This check must come first, since it proves that the user dereferenced below is present. An
    // order without a pipeline has no remaining stage and stops here too.
    if (!isWorkable(order, user) || !OrderProductionStageResolver::hasRemainingStages(order))
        return false;
    if (auth::UserEditPolicy::isRootUser(*user) || user->isManager())
        return true;
    // The two rights do not replace each other: with three stages and two done only the assembly
    // and delivery right counts, before that only the production right.
    return OrderProductionStageResolver::isNextStageLast(order) ? user->enterAssemblyAndDelivery()
                                                                 : user->enterProductionStages();
}

bool OrderProductionStagePolicy::canRevertLastStage(const Order &order, const std::optional<auth::AppUser> &user)
{
    // The stage taken back is the last one of the run in force, whatever the top-level mirror of
    // an older run says.
    const std::optional<OrderProductionStageEntry> last = OrderProductionStageResolver::lastCompletedEntry(order);
    if (!isWorkable(order, user) || !last)
        return false;
    if (auth::UserEditPolicy::isRootUser(*user) || user->isManager() || user->approveOrders())
        return true;
    // Without a managing or approving role, the user must match the one recorded on that stage
    // entry.
    return offers::OfferOwnerIdentity::matchesViewer(last->enteredByUserId, *user);
}

} // namespace features::orders
