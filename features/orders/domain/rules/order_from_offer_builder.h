#pragma once

#include "cloud/documents/timestamp.h"
#include "features/features_namespace.h"
#include "features/offers/domain/offer.h"
#include "features/orders/domain/order.h"

#include <QList>
#include <QString>

#include <optional>

namespace features::orders {

// The new orders of an offer: one `pendingApproval` order for every unit no order holds, all made
// at the same instant by the same user with the same grants. Pure: the caller decides who makes
// them and when, and stores them. Both the screen (local-only mode) and the back end's creation
// function build orders here, so both make the same orders.
class OrderFromOfferBuilder {
public:
    // The longest special notes an order carries.
    static constexpr int kMaxSpecialNotesLength = 9999;

    // `occupancy`: the orders that already exist for the offer. `specialNotes` is trimmed; the
    // grants are the offer's list plus the offer's creator when someone else makes the orders.
    static QList<Order> build(const QList<Order> &occupancy, const offers::Offer &offer, OrderPriority priority,
                              const QString &specialNotes, const std::optional<QString> &ownerId,
                              cloud::Timestamp createdAt);
};

} // namespace features::orders
