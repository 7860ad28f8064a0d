#pragma once

#include "features/features_namespace.h"
#include "features/offers/models/offer.h"

#include <QCoroTask>
#include <QString>

namespace features::offers {

class OfferRepository;

// Revision offers are numbered after the first offer of their chain: "<root>-R<n>", or
// "<root>-<unit>-R<n>" when one tank of a multi-tank offer is revised on its own.
class RevisionOfferNumber {
public:
    // A revision number below 1 counts as 1; without `includeUnit` the unit index is ignored.
    static QString build(bool includeUnit, qint64 revisionNumber, const QString &rootOfferNumber, qint64 unitIndex);
    // Removes every trailing "-R<digits>" and nothing else.
    static QString stripRevisionSuffixes(const QString &offerNumber);
    // The number of the chain's first offer, looked up in `repository` when the offer names
    // another root; a root that is gone or has no number falls back to the offer's own number
    // without its revision suffixes. A failing lookup reaches the caller. The repository must
    // outlive the returned task.
    static QCoro::Task<QString> resolveRootOfferNumber(Offer offer, OfferRepository &repository);
};

} // namespace features::offers
