#include "features/offers/models/offer_list_query.h"
#include "features/features_namespace.h"

#include "features/offers/utils/offer_list_filter.h"
#include "features/offers/utils/offer_prepared_by.h"
#include "features/offers/domain/offer_search_filter.h"

namespace features::offers {

bool OfferListQuery::admits(const Offer &offer) const
{
    // "approved" is the back end's mark on the offer; the other periods are its date's.
    const QSet<QString> active = offer.hasActiveOrder ? QSet<QString>{offer.id} : QSet<QString>();
    if (!OfferListFilter::matches(period, offer, active, now))
        return false;
    if (search.trimmed().isEmpty())
        return true;
    const std::optional<QString> preparedBy = includePreparedBy ? std::optional<QString>(resolveOfferPreparedByName(offer, users)) : std::nullopt;
    return OfferSearchFilter::matches(offer, preparedBy, search);
}

} // namespace features::offers
