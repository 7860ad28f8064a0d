#pragma once

#include "features/features_namespace.h"
#include "features/offers/domain/offer.h"
#include "features/offers/domain/revision_offer_context.h"
#include "features/orders/domain/order.h"
#include "features/orders/domain/order_revision.h"

#include <QString>
#include <QStringList>

namespace features::orders {

// What the revision sales set-up hands to offer creation when a revision offer is to be priced:
// the order, the offer it follows now, and the revision with its reason and operational cost.
struct RevisionOfferContext {
    Order order;
    offers::Offer parentOffer;
    qint64 offerRevisionNumber = 1;
    QString rootOfferNumber;
    // The revision's effective grouped orders.
    QStringList groupedOrderIds;
    OrderRevision revision;
    OrderRevisionReason reason = OrderRevisionReason::other;
    QString reasonNote;
    OrderRevisionOperationalCostBearer operationalCostBearer = OrderRevisionOperationalCostBearer::customer;
    double operationalCostInclVat = 0.0;

    // The revision offer's quantity: one tank per grouped order.
    qint64 revisionQuantity() const;
    // "<root>-R<n>", or "<root>-<unit>-R<n>" when one tank of a multi-tank offer is revised alone.
    QString revisionOfferNumber() const;
    // The same hand-over in the terms of the offer screens, which cannot name the order records.
    offers::RevisionOfferContext toOfferContext() const;
};

} // namespace features::orders
