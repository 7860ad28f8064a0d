#pragma once

#include "features/auth/domain/app_user.h"
#include "features/features_namespace.h"
#include "features/offers/models/discount_request.h"
#include "features/offers/domain/offer.h"
#include "features/offers/models/offer_linked_order.h"

#include <QCoroTask>
#include <QList>
#include <QString>

#include <functional>
#include <optional>

namespace features::offers {

class OfferDetailActionHost;

// The offer detail page's actions that change the offer's life: its deletion and the discount
// request raised, cancelled or rejected on it. `host` stands for the page: its widget carries the
// sheets and messages, and nothing is shown or changed once it has closed.
class OfferDetailLifecycleHandler {
public:
    using Reload = std::function<QCoro::Task<void>()>;

    // "-" for a missing or empty id or an id no user has; otherwise that user's name.
    static QString resolveUserName(const std::optional<QString> &userId, const QList<auth::AppUser> &users);

    // Refuses while any order was made from the offer (cancelled ones too), then asks twice.
    // True once the offer is gone.
    static QCoro::Task<bool> confirmAndDelete(OfferDetailActionHost &host, QList<OfferLinkedOrder> linkedOrders,
                                              Offer offer);
    // True when a request was created (the create sheet was not dismissed).
    static QCoro::Task<bool> createDiscountRequest(OfferDetailActionHost &host, Offer offer, auth::AppUser user);
    // A request answered meanwhile ends in the stale-state warning; the answer stands.
    static QCoro::Task<void> cancelDiscountRequest(OfferDetailActionHost &host, Reload reload,
                                                   DiscountRequest request, auth::AppUser user);
    // The same warning when the request was answered or withdrawn while the reason was typed.
    static QCoro::Task<void> rejectDiscountRequest(OfferDetailActionHost &host, Reload reload,
                                                   DiscountRequest request, auth::AppUser user);
};

} // namespace features::offers
