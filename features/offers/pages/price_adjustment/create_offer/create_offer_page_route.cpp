/*
 * Builds the form page on demand and keeps a guarded pointer to it, so that dismissal can follow
 * the page's busy state.
 */
#include "features/features_namespace.h"
#include "features/offers/pages/price_adjustment/create_offer/create_offer_page_route.h"

#include "features/offers/pages/price_adjustment/create_offer/create_offer_page.h"

namespace features::offers {

CreateOfferPageRoute::CreateOfferPageRoute(double unitPriceExclVatTl, QObject *parent)
    : AppPageRoute([this, unitPriceExclVatTl] {
        auto *page = new CreateOfferPage(unitPriceExclVatTl);
        page_ = page;
        return page;
    }, parent)
{
}

bool CreateOfferPageRoute::barrierDismissible() const
{
    // With no page built yet, or one already destroyed, dismissal is allowed.
    return !page_ || !page_->isBusy();
}

} // namespace features::offers
