#pragma once

#include "features/features_namespace.h"
#include "features/offers/domain/offer.h"

#include <QString>

namespace features::offers {

// Revision offers are numbered after the first offer of their chain: "<root>-R<n>", or
// "<root>-<unit>-R<n>" when one tank of a multi-tank offer is revised on its own.
class RevisionOfferNumber {
public:
    // A revision number below 1 counts as 1; without `includeUnit` the unit index is ignored.
    static QString build(bool includeUnit, qint64 revisionNumber, const QString &rootOfferNumber, qint64 unitIndex);
    // Removes every trailing "-R<digits>" and nothing else.
    static QString stripRevisionSuffixes(const QString &offerNumber);
};

} // namespace features::offers
