/*
 * Connects an order's revision controller to the running application and turns a draft offer into
 * a revision offer of its order. The environment bundles the signed-in user, the owner id, the
 * Firestore scope, the production stages and the order store as callables, and the constructor
 * keeps whichever environment it is handed. Decorating a draft works from its arguments: the order
 * comes from the context, not from the one the controller holds, and the result is a new offer
 * returned to the caller.
 */
#include "features/orders/controllers/order_revision_controller.h"

#include "core/firebase/firestore_scope.h"
#include "core/services/firebase_connectivity_guard.h"
#include "core/startup/app_repository_registry.h"
#include "core/stores/app_settings.h"
#include "features/auth/controllers/auth_controller.h"
#include "core/utils/money_rounding.h"
#include "features/offers/services/record_access_policy.h"
#include "features/offers/utils/offer_revision_factory.h"
#include "features/offers/utils/offer_visibility.h"
#include "features/orders/repositories/order_repository.h"

#include <QUuid>

namespace features::orders {

// The callables capture nothing and look their source up on each call, so a change of user, firm
// or settings after construction is seen by the next call.
OrderRevisionController::Environment OrderRevisionController::Environment::application()
{
    Environment environment;
    environment.currentUser = [] { return auth::AuthController::instance().currentUser(); };
    environment.ownerId = [](const std::optional<auth::AppUser> &user) { return offers::OfferOwnerIdentity::currentOwnerId(user); };
    // The guard is awaited before the scope is read: the scope is the one active after the wait,
    // and if the guard throws, the caller gets none.
    environment.scope = []() -> QCoro::Task<core::FirestorePathResolver> {
        co_await core::FirebaseConnectivityGuard::requireAccess();
        co_return core::FirestoreScope::active();
    };
    environment.productionStages = [] { return core::AppSettings::instance().productionStages(); };
    // The explicit reference return type matters: without it the lambda would deduce a value and
    // try to copy the repository.
    environment.orderStore = []() -> OrderRepository & { return core::AppRepositoryRegistry::orderRepository(); };
    return environment;
}

// An empty `uuid` is replaced by random ids in the plain hyphenated form without braces; a caller
// that needs predictable ids passes its own function.
OrderRevisionController::OrderRevisionController(Order order, std::function<void(const Order &)> onOrderUpdated,
                                                 std::function<QString()> uuid, Environment environment)
    : order_(std::move(order))
    , onOrderUpdated_(std::move(onOrderUpdated))
    , uuid_(uuid ? std::move(uuid) : [] { return QUuid::createUuid().toString(QUuid::WithoutBraces); })
    , environment_(std::move(environment))
{
}

QCoro::Task<std::optional<OrderRevision>> OrderRevisionController::submitRevisionRequest(QList<Order>,
                                                                                         OrderRevisionRequestedConfiguration)
{
    co_return std::nullopt;
}

QCoro::Task<std::optional<OrderRevision>> OrderRevisionController::attachRevisionOffer(OrderRevision, offers::Offer,
                                                                                       RevisionOfferContext)
{
    co_return std::nullopt;
}

QCoro::Task<std::optional<Order>> OrderRevisionController::approveRevision(OrderRevision)
{
    co_return std::nullopt;
}

QCoro::Task<std::optional<OrderRevision>> OrderRevisionController::rejectRevision(QString, OrderRevision)
{
    co_return std::nullopt;
}

QCoro::Task<std::optional<OrderRevisionCancelResult>> OrderRevisionController::cancelRevision(OrderRevision)
{
    co_return std::nullopt;
}

offers::Offer OrderRevisionController::decorateRevisionOfferDraft(const offers::Offer &draft, const RevisionOfferContext &context)
{
    const offers::RevisionOfferContext offerContext = context.toOfferContext();
    // Both conditions must hold: a customer with 0 gives false, and so does another bearer with
    // 500.
    const bool costTravels = context.operationalCostBearer == OrderRevisionOperationalCostBearer::customer && context.operationalCostInclVat > 0;
    const QStringList grants = offers::RecordAccessPolicy::initialRevisionOfferGrants(draft.createdByUserId, offerContext.order, context.parentOffer);
    offers::Offer offer = offers::OfferRevisionFactory::decorateRevisionOffer(draft, context.order.id, context.parentOffer,
                                                                             context.offerRevisionNumber, context.revisionOfferNumber(), grants);
    // A cost the manufacturer or a third party bears is not the customer's to pay: such an offer
    // carries neither field and bills its plain price.
    if (costTravels) {
        offer.revisionOperationalCostInclVat = core::MoneyRounding::toCents(context.operationalCostInclVat);
        // The bearer is written in its storage form and can be a constant, since `costTravels`
        // already requires the customer.
        offer.revisionOperationalCostBearer = OrderRevisionOperationalCostBearerStorage::storageValue(OrderRevisionOperationalCostBearer::customer);
    }
    return offer;
}

} // namespace features::orders
