#pragma once

#include "features/features_namespace.h"
#include "features/offers/domain/offer.h"

#include <QCoroTask>
#include <QString>

namespace features::offers {

class OfferRepository;

// The number a revision offer is numbered after (RevisionOfferNumber), read from the offers.
class RevisionOfferRootLookup {
public:
    // The number of the chain's first offer, looked up in the application's offer repository
    // when the offer names another root; a root that is gone or has no number falls back to the
    // offer's own number without its revision suffixes. A failing lookup reaches the caller.
    static QCoro::Task<QString> resolveRootOfferNumber(Offer offer);
    // The same, looking the root up in `repository`, which must outlive the returned task.
    static QCoro::Task<QString> resolveRootOfferNumber(Offer offer, OfferRepository &repository);
};

} // namespace features::offers
