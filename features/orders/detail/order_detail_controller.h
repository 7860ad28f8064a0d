#pragma once

#include "cloud/documents/value.h"
#include "core/firebase/firestore_path_resolver.h"
#include "features/auth/domain/app_user.h"
#include "features/features_namespace.h"
#include "features/offers/domain/offer.h"
#include "features/orders/domain/order.h"

#include <QCoroTask>
#include <QObject>
#include <QStringList>

#include <functional>
#include <optional>

namespace features::orders {

class OrderRepository;

// One open order: the order as last stored, the offer in force, and the busy flags of approval
// and of the production stages. Every change goes through changeStoredOrder, one transaction on
// the stored document, so two computers working on one order never undo each other's fields.
// Screens read the cells and redraw on `changed`.
class OrderDetailController : public QObject {
    Q_OBJECT

public:
    // Where the operations find the user, the firm's store and its settings. The application's
    // own (signed-in user, active tenant, organisation settings) unless a test gives another
    // computer's.
    struct Environment {
        std::function<std::optional<auth::AppUser>()> currentUser;
        // The id that "...ByUserId" fields receive for `user`.
        std::function<std::optional<QString>(const std::optional<auth::AppUser> &user)> ownerId;
        // The firm's paths after the connectivity check.
        std::function<QCoro::Task<core::FirestorePathResolver>()> scope;
        // The order store whose device copy takes every published order; without one the copy is
        // left alone (a computer that is not this device).
        std::function<OrderRepository &()> orderStore;
        // Calls one of the back end's functions as the signed-in member ("approveOrder").
        std::function<QCoro::Task<cloud::MapValue>(QString name, cloud::MapValue data)> callFunction;

        static Environment application();
    };

    // Builds the changed order from the order as stored and the user, or none when the stored
    // order no longer allows the change.
    using Change = std::function<std::optional<Order>(const Order &stored, const auth::AppUser &user)>;

    explicit OrderDetailController(Order order, std::function<void(const Order &)> onOrderUpdated = {},
                                   Environment environment = Environment::application());

    const Order &order() const { return order_; }
    const std::optional<offers::Offer> &linkedOffer() const { return linkedOffer_; }
    bool isProductionBusy() const { return isProductionBusy_; }
    bool isApproving() const { return isApproving_; }
    const Environment &environment() const { return environment_; }

    void setProductionBusy(bool busy);
    void setApproving(bool approving);

    QCoro::Task<void> loadLinkedOffer();
    // The offer in force: `activeSourceOfferId`, else `sourceOfferId`; none for a blank id or a
    // missing offer.
    QCoro::Task<std::optional<offers::Offer>> resolveSourceOffer();

    // Removes the order when the signed-in user may delete records; false (and nothing done)
    // otherwise.
    QCoro::Task<bool> deleteOrder();

    // The order as stored becomes the current order, goes into the order store's device copy
    // (a list answered from that copy shows it) and to `onOrderUpdated`.
    void publish(const Order &order);

    // Runs `change` in one transaction on the stored order and writes only the fields it
    // changed. Publishes and returns the stored result. When `change` refuses the stored order,
    // or the order is gone, nothing is written: the stored order is published and
    // OrderStaleStateError carries it. Store failures pass on, nothing published.
    QCoro::Task<Order> changeStoredOrder(Change change);

    // The update of the stored document that turns `before` into `after`: every changed key of
    // the stored form, a key `after` no longer has as a deletion.
    static std::vector<std::pair<cloud::FieldPath, cloud::Value>> fieldUpdates(const Order &before, const Order &after);

    // `order` as reading its stored form gives it back: the parts a reader fills in from the
    // stored fields (the first production run from the stage list) included, so the order a
    // change published equals the one another computer reads.
    static Order asStored(const Order &order);

    // Now as the order's time fields keep it (whole milliseconds).
    static cloud::Timestamp now();

Q_SIGNALS:
    void changed();

private:
    Order order_;
    std::function<void(const Order &)> onOrderUpdated_;
    Environment environment_;
    std::optional<offers::Offer> linkedOffer_;
    bool isProductionBusy_ = false;
    bool isApproving_ = false;
};

} // namespace features::orders
