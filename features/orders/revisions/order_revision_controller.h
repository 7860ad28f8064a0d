#pragma once

#include "cloud/documents/value.h"
#include "core/firebase/firestore_path_resolver.h"
#include "features/auth/domain/app_user.h"
#include "features/features_namespace.h"
#include "features/offers/domain/offer.h"
#include "features/orders/domain/order.h"
#include "features/orders/domain/order_revision.h"
#include "features/orders/domain/order_revision_cancel_result.h"
#include "features/orders/domain/order_revision_requested_configuration.h"
#include "features/orders/domain/revision_offer_context.h"

#include <QCoroTask>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

namespace features::offers {
class OfferRepository;
}

namespace features::orders {

class OrderRepository;

// The life of an order's revision for the screen that shows `order`: the request, the revision
// offer, the customer's answer and the cancellation. Every operation acts for the user signed in
// at that moment and answers none when his rights or the revision's state refuse it.
//
// An operation over a group (the orders of one request) first checks every member against the
// back end as the user sees it, then writes all members in one transaction that reads each
// revision and order again: either every member moves, or none does.
class OrderRevisionController {
public:
    // Where the operations find the user, the firm's store and its settings: the application's
    // own unless a test gives another computer's.
    struct Environment {
        std::function<std::optional<auth::AppUser>()> currentUser;
        // The id that "...ByUserId" fields receive for `user`.
        std::function<std::optional<QString>(const std::optional<auth::AppUser> &user)> ownerId;
        // The firm's paths after the connectivity check.
        std::function<QCoro::Task<core::FirestorePathResolver>()> scope;
        // The order store whose device copy takes every order written here; without one that
        // copy is left alone (a computer that is not this device).
        std::function<OrderRepository &()> orderStore;
        // The offer store that deletes a withdrawn revision offer, so this device's copy forgets
        // it too; without one the back end's document is deleted directly.
        std::function<offers::OfferRepository &()> offerStore;
        // Carries the stored order's access list to the offers the order names (the back end's
        // "syncOrderOfferChainAccess", adding only); without one nothing is carried.
        std::function<QCoro::Task<void>(QString orderId)> syncOrderOfferChainAccess;
        // Calls one of the back end's functions as the signed-in member ("approveOrderRevision").
        std::function<QCoro::Task<cloud::MapValue>(QString name, cloud::MapValue data)> callFunction;

        static Environment application();
    };

    explicit OrderRevisionController(Order order, std::function<void(const Order &)> onOrderUpdated = {},
                                     std::function<QString()> uuid = {}, Environment environment = Environment::application());

    const Order &order() const { return order_; }
    const Environment &environment() const { return environment_; }

    // A `pendingOffer` revision for `order` and for each sibling (a sibling with the order's own
    // id is skipped), all with `configuration`; a request over several orders shares one group
    // id. Each order continues its own numbering. The order's own revision, or none when the
    // user may not request for one of them or one already has a pending revision.
    QCoro::Task<std::optional<OrderRevision>> submitRevisionRequest(QList<Order> siblings,
                                                                    OrderRevisionRequestedConfiguration requestedConfiguration);
    // The saved revision offer `offer` attached to every pending member of `revision`'s group,
    // with the reason and cost of `context`; the members now wait for the customer. The given
    // revision as saved, or none.
    QCoro::Task<std::optional<OrderRevision>> attachRevisionOffer(OrderRevision revision, offers::Offer offer,
                                                                  RevisionOfferContext context);
    // The customer accepted: the back end approves every member waiting for him, rebuilds its
    // order from the revision offer with a new production run and files its financial record.
    // The controller's order as changed, or none (also when the stored state refuses it).
    QCoro::Task<std::optional<Order>> approveRevision(OrderRevision revision);
    // The customer (or the firm) declined with `reason` (trimmed; blank is refused). The given
    // revision as saved, or none.
    QCoro::Task<std::optional<OrderRevision>> rejectRevision(QString reason, OrderRevision revision);
    // A manager withdraws the revision: a pending group is cancelled; an approved one that is
    // still active puts every order of its group back on its baseline offer and previous run and
    // deletes the revision offer. None when refused; OrderRevisionStateError when a member is no
    // longer its order's active revision (nothing is written then).
    QCoro::Task<std::optional<OrderRevisionCancelResult>> cancelRevision(OrderRevision revision);

    // `draft` (built from the configurator) made the revision offer of `context`: number, chain,
    // access list, and the operational cost only when the customer bears a cost above 0.
    static offers::Offer decorateRevisionOfferDraft(const offers::Offer &draft, const RevisionOfferContext &context);

private:
    std::optional<QString> actorId(const std::optional<auth::AppUser> &user) const;
    // An order written here, into this device's copy; the controller's own also becomes `order`
    // and goes to `onOrderUpdated`.
    void keepOrder(const Order &order);

    Order order_;
    std::function<void(const Order &)> onOrderUpdated_;
    std::function<QString()> uuid_;
    Environment environment_;
};

} // namespace features::orders
