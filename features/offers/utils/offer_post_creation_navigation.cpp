#include "features/offers/utils/offer_post_creation_navigation.h"
#include "features/features_namespace.h"

#include "features/calculator/controllers/tank_configurator_controller.h"
#include "features/offers/controllers/create_offer_controller.h"
#include "features/offers/controllers/offers_list_controller.h"
#include "ui/navigation/app_navigator.h"
#include "ui/navigation/app_route.h"
#include "ui/navigation/navigation_service.h"
#include "ui/shell/app_shell_controller.h"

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
// create-offer form) close, and closing the price adjustment page clears its inputs. A PDF viewer
// opened for the new offer stays on top.
void showOnOffersTab(QWidget *context, const Offer &offer, QWidget *keep)
{
    OfferPostCreationNavigation::resetConfiguratorPricingState();
    OffersListController::instance().setHighlightedOfferId(offer.id);
    ui::AppShellController::instance().openOffersTab();
    QPointer<QWidget> page(context);
    ui::AppNavigator *navigator = ui::NavigationService::navigator();
    if (!navigator && page)
        navigator = ui::AppNavigator::of(page, true);
    if (!navigator)
        return;
    ui::AppRoute *kept = keep ? ui::AppRoute::of(keep) : nullptr;
    for (qsizetype i = navigator->routes().size() - 1; i >= 1; --i) {
        ui::AppRoute *route = navigator->routes().at(i);
        if (route != kept)
            navigator->removeRoute(route);
    }
}

} // namespace

QCoro::Task<void> OfferPostCreationNavigation::openOfferDetailAfterCreation(QWidget *context, Offer offer)
{
    showOnOffersTab(context, offer, nullptr);
    co_return;
}

void OfferPostCreationNavigation::placeBeneathViewer(QWidget *context, const Offer &offer, QWidget *viewer)
{
    showOnOffersTab(context, offer, viewer);
}

} // namespace features::offers
