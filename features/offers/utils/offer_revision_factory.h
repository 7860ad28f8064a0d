#pragma once

#include "features/features_namespace.h"
#include "features/offers/domain/offer.h"

#include <QString>
#include <QStringList>

namespace features::offers {

class OfferRevisionFactory {
public:
    // `built` made the revision offer of `linkedOrderId` that revises `source`: numbered and
    // stored as `number`, linked to its chain, with no operational cost yet (the order revision
    // flow adds it) and none of the source's edit or archive history.
    static Offer decorateRevisionOffer(const Offer &built, const QString &linkedOrderId, const Offer &source,
                                       qint64 revisionNumber, const QString &number,
                                       const QStringList &visibleToUserIds);
};

} // namespace features::offers
