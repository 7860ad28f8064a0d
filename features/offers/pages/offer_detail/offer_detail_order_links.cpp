/*
 * Keeps the one shared set of order hooks that the offer screen calls. The set lives in a
 * function-local static behind links(): install replaces it whole, current returns a reference to
 * it, and the audit registration reads the hooks from the same place.
 */
#include "features/features_namespace.h"
#include "features/offers/pages/offer_detail/offer_detail_order_links.h"
#include "core/startup/hook_audit.h"

namespace features::offers {

namespace {

OfferDetailOrderLinks &links()
{
    static OfferDetailOrderLinks instance;
    return instance;
}

// Built during static initialization. Since links() creates its instance on first use, the lambda
// does not depend on the order in which static objects are built.
const core::HookAudit::Registration offerDetailOrderLinksAudit("OfferDetailOrderLinks", [](core::HookAudit::Sheet &sheet) {
    const OfferDetailOrderLinks &installed = links();
    sheet.coversStruct<OfferDetailOrderLinks>();
    sheet.hook("loadLinkedOrders", installed.loadLinkedOrders);
    sheet.hook("canCreateOrder", installed.canCreateOrder);
    sheet.hook("canCreateFromOffer", installed.canCreateFromOffer);
    sheet.hook("openCreateOrder", installed.openCreateOrder);
    sheet.hook("openOrderDetail", installed.openOrderDetail);
});

} // namespace

void OfferDetailOrderLinks::install(OfferDetailOrderLinks value)
{
    links() = std::move(value);
}

const OfferDetailOrderLinks &OfferDetailOrderLinks::current()
{
    return links();
}

// loadLinkedOrders stands for the whole set here; the other four hooks are not looked at, so a set
// without it counts as not installed.
bool OfferDetailOrderLinks::isInstalled()
{
    return bool(links().loadLinkedOrders);
}

} // namespace features::offers
