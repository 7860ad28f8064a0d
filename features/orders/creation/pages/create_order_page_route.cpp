/*
 * Creates the create-order page from the route's own copy of the offer and refuses dismissal
 * through the barrier while that page is saving.
 */
#include "features/orders/creation/pages/create_order_page_route.h"

#include "features/orders/creation/pages/create_order_page.h"

namespace features::orders {

CreateOrderPageRoute::CreateOrderPageRoute(offers::Offer offer, QObject *parent)
    : AppPageRoute([this, offer = std::move(offer)] {
        auto *page = new CreateOrderPage(offer);
        page_ = page;
        return page;
    }, parent)
{
}

bool CreateOrderPageRoute::barrierDismissible() const
{
    // A page not yet built or already destroyed blocks nothing: the QPointer is null in both
    // cases.
    return AppPageRoute::barrierDismissible() && (!page_ || !page_->isSaving());
}

} // namespace features::orders
