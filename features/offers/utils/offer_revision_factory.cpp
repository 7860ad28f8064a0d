#include "features/offers/utils/offer_revision_factory.h"
#include "features/features_namespace.h"

namespace features::offers {

Offer OfferRevisionFactory::decorateRevisionOffer(const Offer &built, const QString &linkedOrderId,
                                                  const Offer &source, qint64 revisionNumber,
                                                  const QString &number, const QStringList &visibleToUserIds)
{
    // Every commercial and technical field comes from `built`; only the chain and access fields
    // are set here, and the history fields are left empty.
    Offer revision = built;
    revision.id = number;
    revision.offerNumber = number;
    revision.isRevision = true;
    revision.revisionNumber = revisionNumber;
    revision.rootOfferId = source.rootOfferId.value_or(source.id);
    revision.parentOfferId = source.id;
    revision.linkedOrderId = linkedOrderId;
    revision.revisionOperationalCostInclVat = 0.0;
    revision.revisionOperationalCostBearer.reset();
    revision.visibleToUserIds = visibleToUserIds;
    revision.lastEditedAt.reset();
    revision.lastEditedByUserId.reset();
    revision.lastEditReason.reset();
    revision.archiveEmailSentAt.reset();
    return revision;
}

} // namespace features::offers
