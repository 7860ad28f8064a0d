#include "features/features_namespace.h"
#include "features/offers/constants/offer_list_constants.h"

namespace features::offers {

AppTintedBadgeColors OfferListConstants::vatExcludedBadgeColors(bool dark)
{
    return AppListBadgeColors::vatExcluded(dark);
}

} // namespace features::offers
