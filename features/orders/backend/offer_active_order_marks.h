#pragma once

#include "cloud/documents/document_store.h"
#include "cloud/functions/trigger_registry.h"
#include "features/features_namespace.h"

#include <QString>

namespace features::orders {

// The back end's mark on an offer that an order which is not cancelled names as its source
// ("hasActiveOrder", OfferListKeys::kHasActiveOrder): the offers list's "approved" filter and its
// orders badge read it from the offers themselves, so neither needs the firm's orders.
//
// "markOfferActiveOrders" — runs after every write and every deletion of
//   companies/{companyId}/{productId}/root/orders/{id}: for the source offer before and after
//   the write, whether one of its orders is not cancelled now, read afresh, becomes the offer's
//   mark (true, or the key removed); an offer that is gone is left alone. Reading afresh makes a
//   run repeated, or run after a later one, leave the right mark.
// "markOfferActiveOrdersAtStart" — once per store and version of these rules, at the host's
//   start: every offer of every firm gets its mark from its orders as they are, for the orders
//   written before the trigger existed.
class OfferActiveOrderMarks {
public:
    static inline const QString kMarkOfferActiveOrders = QStringLiteral("markOfferActiveOrders");
    static inline const QString kMarkAtStart = QStringLiteral("markOfferActiveOrdersAtStart");
    static inline const QString kPattern = QStringLiteral("companies/{companyId}/{productId}/root/orders/{id}");
    // Where a firm records the version of the marks it was brought up to; no client reaches it.
    static inline const QString kStateCollection = QStringLiteral("back_end_marks");
    static inline const QString kStateDocument = QStringLiteral("offer_active_orders");
    static constexpr qint64 kVersion = 1;

    static void registerIn(cloud::TriggerRegistry &registry);
    static QCoro::Task<void> markSourceOffers(cloud::TriggerEvent event);
    // The mark of one offer from its orders as they are now.
    static QCoro::Task<void> markOffer(cloud::DocumentStore store, QString root, QString offerId);
    static QCoro::Task<void> markAtStart(cloud::DocumentStore store);
};

} // namespace features::orders
