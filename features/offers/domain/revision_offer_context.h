#pragma once

#include "features/features_namespace.h"
#include "features/offers/domain/offer.h"

#include <QString>
#include <QStringList>

#include <optional>

namespace features::offers {

// The order facts a revision offer is built from. The order record itself belongs to the orders
// work; until it exists the revision flow hands in these fields of it.
struct RevisionOfferOrder {
    QString id;
    QString customerTitle;
    QString city;
    QString contactName;
    QString contactPhone;
    std::optional<QString> createdByUserId;
    QStringList visibleToUserIds;
    qint64 sourceOfferQuantity = 1;
    qint64 sourceOfferUnitIndex = 1;
};

// What the order revision flow hands to the price adjustment page when a revision offer is to be
// priced. `operationalCostBearer` is the bearer's stored name ("customer", "manufacturer",
// "thirdParty"), none when no bearer was chosen.
struct RevisionOfferContext {
    static constexpr const char *kCustomerBearer = "customer";

    RevisionOfferOrder order;
    Offer parentOffer;
    qint64 offerRevisionNumber = 1;
    QString rootOfferNumber;
    QStringList groupedOrderIds;
    // The order revision the offer answers (its id; the revision record comes with the orders).
    QString revisionId;
    QString reason;
    QString reasonNote;
    std::optional<QString> operationalCostBearer;
    double operationalCostInclVat = 0.0;

    // The number of grouped orders when above one, else 1.
    qint64 revisionQuantity() const;
    // "<root>-R<n>", or "<root>-<unit>-R<n>" when one tank of a multi-tank offer is revised alone.
    QString revisionOfferNumber() const;
};

} // namespace features::offers
