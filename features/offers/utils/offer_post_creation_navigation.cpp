/*
 * Takes the user from the create-offer flow to the new offer's detail page. install hooks this
 * into CreateOfferController; both ways of opening then go through showOnOffersTab, which resets
 * the configurator's pricing, switches to the offers tab and closes the routes above the first.
 * Only after that are new pages pushed.
 */
#include "features/offers/utils/offer_post_creation_navigation.h"
#include "features/features_namespace.h"

#include "features/calculator/controllers/tank_configurator_controller.h"
#include "features/offers/controllers/create_offer_controller.h"
#include "features/offers/pages/offer_detail/offer_detail_page.h"
#include "ui/navigation/app_navigator.h"
#include "ui/navigation/app_page_route.h"
#include "ui/navigation/navigation_service.h"
#include "ui/shell/app_shell_controller.h"

#include <QCoroFuture>
#include <QPointer>

namespace features::offers {

void OfferPostCreationNavigation::install()
{
    CreateOfferController::hooks().openOfferDetailAfterCreation = [](QWidget *context, Offer offer) {
        return openOfferDetailAfterCreation(context, std::move(offer));
    };
}

void OfferPostCreationNavigation::resetConfiguratorPricingState()
{
    auto &c = calculator::tankConfigController();
    c.setAdditionalMarginPercent(0.0);
    c.setDiscountPercent(0.0);
    c.setAdditionalAmountInclVat(0.0);
    c.setManualPriceInclVat(0.0);
    c.setPaymentType(QString());
    c.setPaymentTypeAdjustmentPercent(0.0);
}

namespace {

// The shell stays as the first route; the configurator's pages above it (price adjustment, the
// create-offer form) close, and closing the price adjustment page clears its inputs.
ui::AppNavigator *showOnOffersTab(QWidget *context)
{
    // The reset and the tab switch come before the search for a navigator, so they take effect
    // even when none is found.
    OfferPostCreationNavigation::resetConfiguratorPricingState();
    ui::AppShellController::instance().openOffersTab();
    QPointer<QWidget> page(context);
    ui::AppNavigator *navigator = ui::NavigationService::navigator();
    if (!navigator && page)
        navigator = ui::AppNavigator::of(page, true);
    if (!navigator)
        return nullptr;
    // Routes are closed from the top down and the first is kept. The loop ends only because
    // removeRoute takes the route out of routes() at once.
    while (navigator->routes().size() > 1)
        navigator->removeRoute(navigator->routes().last());
    return navigator;
}

} // namespace

QCoro::Task<void> OfferPostCreationNavigation::openOfferDetailAfterCreation(QWidget *context, Offer offer)
{
    // The context is used only before the wait below, so it may be destroyed along with the pages
    // closed here.
    ui::AppNavigator *navigator = showOnOffersTab(context);
    if (!navigator)
        co_return;
    QFuture<QVariant> closed = navigator->push(OfferDetailPage::route(std::move(offer)));
    co_await closed;
}

void OfferPostCreationNavigation::openBeneathViewer(QWidget *context, const Offer &offer, QWidget *viewer)
{
    // Tracked before any route is closed, so the pointer turns null should the viewer be destroyed
    // on the way.
    QPointer<QWidget> page(viewer);
    ui::AppNavigator *navigator = showOnOffersTab(context);
    if (!navigator) {
        // No route will take the viewer over here, so it is deleted; deleting null does nothing.
        delete page.data();
        return;
    }
    // Closing the viewer lands on the new offer's page, and going back from there on the tab.
    navigator->push(OfferDetailPage::route(offer), false);
    // Pushed last so that it lies on top. The route's builder hands out the existing viewer
    // instead of making a new one.
    navigator->push(new ui::AppPageRoute([page]() -> QWidget * { return page; }));
}

} // namespace features::offers
