/*
 * Holds one order for the detail screen and carries out its reads, deletion and changes against
 * the cloud store. A change runs in a transaction on the stored document, not on the copy held
 * here, so it is judged against the latest state. Whatever the transaction finds goes through
 * publish, which refreshes the held order, the order store, listeners and the owner's callback.
 * User, paths and store all come from the Environment functions, so they are looked up at each
 * use.
 */
#include "features/orders/detail/order_detail_controller.h"
#include "features/orders/domain/rules/order_store_fields.h"
#include "features/features_namespace.h"

#include "cloud/documents/field_value.h"
#include "cloud/documents/transaction.h"
#include "core/firebase/firebase_service.h"
#include "core/firebase/firestore_scope.h"
#include "core/services/firebase_write_guard.h"
#include "core/services/firebase_connectivity_guard.h"
#include "core/startup/app_repository_registry.h"
#include "core/utils/app_clock.h"
#include "features/auth/controllers/auth_controller.h"
#include "features/offers/utils/offer_delete_policy.h"
#include "features/offers/domain/offer_visibility.h"
#include "features/orders/domain/order_json.h"
#include "features/orders/domain/orders_errors.h"
#include "features/orders/store/back_end_refusal.h"
#include "features/orders/store/order_repository.h"
#include "core/utils/caught.h"

#include <set>

namespace features::orders {

OrderDetailController::Environment OrderDetailController::Environment::application()
{
    Environment environment;
    environment.currentUser = [] { return auth::AuthController::instance().currentUser(); };
    environment.ownerId = [](const std::optional<auth::AppUser> &user) { return offers::OfferOwnerIdentity::currentOwnerId(user); };
    environment.scope = []() -> QCoro::Task<core::FirestorePathResolver> {
        // Awaited before the paths are handed out, so a failed access check ends the task without
        // them.
        co_await core::FirebaseConnectivityGuard::requireAccess();
        co_return core::FirestoreScope::active();
    };
    environment.orderStore = []() -> OrderRepository & { return core::AppRepositoryRegistry::orderRepository(); };
    // Name and data are taken by value because the coroutine suspends before using them;
    // references could dangle by then.
    environment.callFunction = [](QString name, cloud::MapValue data) -> QCoro::Task<cloud::MapValue> {
        co_await core::FirebaseWriteGuard::requireWriteAccess();
        QCoro::Task<cloud::MapValue> calling = core::FirebaseService::instance().functions().callable(name).call(std::move(data));
        co_return co_await std::move(calling);
    };
    return environment;
}

OrderDetailController::OrderDetailController(Order order, std::function<void(const Order &)> onOrderUpdated, Environment environment)
    : order_(std::move(order))
    , onOrderUpdated_(std::move(onOrderUpdated))
    , environment_(std::move(environment))
{
}

void OrderDetailController::setProductionBusy(bool busy)
{
    // An unchanged value sends no signal, so callers may set the flag repeatedly without causing
    // refreshes.
    if (isProductionBusy_ == busy)
        return;
    isProductionBusy_ = busy;
    Q_EMIT changed();
}

void OrderDetailController::setApproving(bool approving)
{
    if (isApproving_ == approving)
        return;
    isApproving_ = approving;
    Q_EMIT changed();
}

QCoro::Task<std::optional<offers::Offer>> OrderDetailController::resolveSourceOffer()
{
    // An active offer id that is set wins over the original one, even when it is blank. A blank
    // result means no offer and no read.
    const QString id = order_.activeSourceOfferId.value_or(order_.sourceOfferId).trimmed();
    if (id.isEmpty())
        co_return std::nullopt;
    const core::FirestorePathResolver paths = co_await environment_.scope();
    QCoro::Task<core::Caught<cloud::DocumentSnapshot>> reading = core::caught(paths.offersCollection().doc(id).get());
    const core::Caught<cloud::DocumentSnapshot> read = co_await std::move(reading);
    // Seeing an order does not mean seeing its offer: for such a viewer there is no linked offer.
    if (read.error && isBackEndRefusal(read.error))
        co_return std::nullopt;
    // Failures other than a refusal reach the caller, so a broken read is not mistaken for an
    // order without an offer.
    if (read.error)
        std::rethrow_exception(read.error);
    if (!read.value->exists())
        co_return std::nullopt;
    co_return offers::Offer::fromDocument(*read.value);
}

QCoro::Task<void> OrderDetailController::loadLinkedOffer()
{
    // A failed read throws before the assignment, leaving the previous offer in place and sending
    // no signal. No offer found does replace it, with an empty value.
    linkedOffer_ = co_await resolveSourceOffer();
    Q_EMIT changed();
}

QCoro::Task<bool> OrderDetailController::deleteOrder()
{
    // False means only that the user may not delete; a failing delete throws instead.
    if (!offers::OfferDeletePolicy::canDeleteRecords(environment_.currentUser()))
        co_return false;
    // Through the order store where there is one, so this device's copy forgets the order too
    // and a list that copy answers does not bring it back.
    if (environment_.orderStore) {
        QCoro::Task<void> deleting = environment_.orderStore().deleteOrder(order_.id);
        co_await deleting;
        co_return true;
    }
    // Reached only when no order store is set: the document is then deleted directly.
    const core::FirestorePathResolver paths = co_await environment_.scope();
    co_await paths.ordersCollection().doc(order_.id).deleteDocument();
    co_return true;
}

void OrderDetailController::publish(const Order &order)
{
    // Assigned first, so listeners of changed() and the callback already see the new order.
    order_ = order;
    if (environment_.orderStore)
        environment_.orderStore().keepStoredOrder(order_);
    Q_EMIT changed();
    if (onOrderUpdated_)
        onOrderUpdated_(order_);
}

Order OrderDetailController::asStored(const Order &order)
{
    return OrderStoreFields::asStored(order);
}

cloud::Timestamp OrderDetailController::now()
{
    // Whole milliseconds only, the rest is cut off: 1,234,567 microseconds become 1,234.
    return cloud::Timestamp::fromMillisecondsSinceEpoch(core::AppClock::instance().nowMicroseconds() / 1000);
}

std::vector<std::pair<cloud::FieldPath, cloud::Value>> OrderDetailController::fieldUpdates(const Order &before, const Order &after)
{
    return OrderStoreFields::orderUpdates(before, after);
}

namespace {

// What one attempt of the transaction found.
struct StoredOutcome {
    // Empty when the document does not exist. Set while changed is empty, it means the change was
    // refused or nobody was signed in.
    std::optional<Order> stored;
    std::optional<Order> changed;
};

// One attempt on the stored order. A coroutine of its own taking copies, as every transaction body
// of the tree: a body must not reach back into a closure or frame that GCC 12 may have moved.
QCoro::Task<StoredOutcome> stageChange(cloud::Transaction &transaction, cloud::DocumentReference document,
                                       std::optional<auth::AppUser> user, OrderDetailController::Change change)
{
    const cloud::DocumentSnapshot snapshot = co_await transaction.get(document);
    StoredOutcome outcome;
    if (!snapshot.exists())
        co_return outcome;
    outcome.stored = OrderJson::fromDocument(snapshot);
    // The change gets the order just read, not the controller's copy, and is not called without a
    // user. A transaction can be retried, so the change may run several times and should have no
    // side effects.
    const std::optional<Order> changed = user ? change(*outcome.stored, *user) : std::nullopt;
    if (!changed)
        co_return outcome;
    outcome.changed = OrderDetailController::asStored(*changed);
    auto updates = OrderDetailController::fieldUpdates(*outcome.stored, *changed);
    // A change that alters no field writes nothing but still counts as done, because
    // outcome.changed is already set.
    if (!updates.empty())
        transaction.update(document, std::move(updates));
    co_return outcome;
}

} // namespace

QCoro::Task<Order> OrderDetailController::changeStoredOrder(Change change)
{
    // Read before the first suspension, so the change is judged for whoever was signed in when it
    // was asked for.
    const std::optional<auth::AppUser> user = environment_.currentUser();
    const core::FirestorePathResolver paths = co_await environment_.scope();
    const cloud::DocumentReference document = paths.ordersCollection().doc(order_.id);
    // Named before it is awaited: GCC 12 destroys the body's captures (the change among them) a
    // second time when the lambda is a temporary of the co_await expression.
    QCoro::Task<StoredOutcome> committed = paths.firestore().runTransaction<StoredOutcome>(
        [document, user, change](cloud::Transaction &transaction) { return stageChange(transaction, document, user, change); });
    const StoredOutcome outcome = co_await committed;
    // Nothing was changed. The stored order is published before the throw, so the screen already
    // shows the current state when the caller handles the error; for a deleted document there is
    // nothing to publish and the error carries no order.
    if (!outcome.changed) {
        if (outcome.stored)
            publish(*outcome.stored);
        throw OrderStaleStateError(outcome.stored);
    }
    // Reached only after the transaction has finished, so a failed commit leaves the held order as
    // it was.
    publish(*outcome.changed);
    const Order changed = *outcome.changed;
    co_return changed;
}

} // namespace features::orders
