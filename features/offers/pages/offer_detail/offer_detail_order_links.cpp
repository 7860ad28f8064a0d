#include "features/features_namespace.h"
#include "features/offers/pages/offer_detail/offer_detail_order_links.h"

namespace features::offers {

namespace {

OfferDetailOrderLinks &links()
{
    static OfferDetailOrderLinks instance;
    return instance;
}

} // namespace

void OfferDetailOrderLinks::install(OfferDetailOrderLinks value)
{
    links() = std::move(value);
}

const OfferDetailOrderLinks &OfferDetailOrderLinks::current()
{
    return links();
}

bool OfferDetailOrderLinks::isInstalled()
{
    return bool(links().loadLinkedOrders);
}

} // namespace features::offers
