#pragma once

#include "features/features_namespace.h"
#include "features/offers/domain/offer.h"

#include <QString>
#include <QStringList>

#include <optional>

namespace features::offers {

// Keeps a new revision offer from overwriting an offer it has nothing to do with.
class RevisionOfferWriteGuard {
public:
    // `existing` is what is stored under the revision offer's id now. Throws
    // RevisionOfferConflictException when that is an ordinary offer or a revision offer of an
    // order other than `orderId` and `groupedOrderIds`.
    static void assertCompatible(const std::optional<Offer> &existing, const QStringList &groupedOrderIds,
                                 const QString &orderId);
};

} // namespace features::offers
