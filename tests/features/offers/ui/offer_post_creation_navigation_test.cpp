#include "core/stores/app_settings.h"
#include "core/stores/local_preferences.h"
#include "core/utils/detached_task.h"
#include "features/calculator/controllers/tank_configurator_controller.h"
#include "features/offers/controllers/create_offer_controller.h"
#include "features/offers/utils/offer_post_creation_navigation.h"
#include "tests/features/offers/ui/offers_ui_fixture.h"
#include "ui/navigation/app_page_route.h"
#include "ui/shell/app_shell_controller.h"

#include <QLabel>
#include <QTemporaryDir>

namespace {

class OfferPostCreationNavigationTest : public OffersUiFixture {
protected:
    void SetUp() override
    {
        OffersUiFixture::SetUp();
        ASSERT_TRUE(dir_.isValid());
        core::LocalPreferences::resetInstanceForTesting(dir_.path());
        core::AppSettings::resetInstanceForTesting();
        calculator::TankConfiguratorController::resetInstanceForTesting();
        ui::AppShellController::resetForTesting();
        CreateOfferController::setHooks({});
    }
    void TearDown() override
    {
        CreateOfferController::setHooks({});
        OffersUiFixture::TearDown();
        ui::AppShellController::resetForTesting();
        calculator::TankConfiguratorController::resetInstanceForTesting();
        core::AppSettings::resetInstanceForTesting();
        core::LocalPreferences::resetInstanceForTesting();
    }

    QTemporaryDir dir_;
};

// Until the offer detail screen exists, a created offer is shown on the offers tab: the pages
// above the shell close, the tab opens, and the new offer's card is marked and scrolled to.
TEST_F(OfferPostCreationNavigationTest, TheNewOfferIsHighlightedOnTheOffersTabWithThePagesAboveClosed)
{
    QList<Offer> offers;
    for (int i = 0; i < 30; ++i)
        offers << offer(QStringLiteral("o%1").arg(i), QStringLiteral("Customer %1").arg(i), QString::number(2000 - i));
    controller().setOffersForTesting(offers);
    showPage(QSize(800, 600));
    const QList<OfferVyrelListCard *> before = waitForCards(30);
    for (OfferVyrelListCard *card : before)
        EXPECT_FALSE(card->isHighlighted());

    // The price adjustment page and the create-offer form, above the shell.
    auto *form = new QLabel(QStringLiteral("form"));
    window_->navigator->push(new ui::AppPageRoute([] { return new QLabel(QStringLiteral("price adjustment")); }), false);
    window_->navigator->push(new ui::AppPageRoute([form] { return form; }), false);
    ASSERT_EQ(window_->navigator->routes().size(), 3);
    auto &c = calculator::tankConfigController();
    c.setDiscountPercent(10);
    c.setPaymentType(QStringLiteral("X"));

    OfferPostCreationNavigation::install();
    bool opened = false;
    core::DetachedTask::start([](QWidget *context, Offer created, bool *done) -> QCoro::Task<void> {
        co_await CreateOfferController::hooks().openOfferDetailAfterCreation(context, created);
        *done = true;
    }(form, offers.at(25), &opened));
    ASSERT_TRUE(testsupport::waitUntil([&] { return opened; }));

    EXPECT_EQ(window_->navigator->routes().size(), 1);
    EXPECT_EQ(ui::AppShellController::instance().selectedTab(), ui::AppShellController::kOffersTab);
    EXPECT_EQ(controller().highlightedOfferId(), QStringLiteral("o25"));
    EXPECT_EQ(c.discountPercent(), 0);
    EXPECT_TRUE(c.paymentType().isEmpty());

    auto *list = static_cast<AnimatedItemListView *>(page_->body()->list());
    OfferVyrelListCard *marked = nullptr;
    ASSERT_TRUE(testsupport::waitUntil([&] {
        for (int i = 0; i < list->rowCount(); ++i) {
            auto *card = qobject_cast<OfferVyrelListCard *>(list->rowContent(i));
            if (card && card->isHighlighted())
                marked = card;
        }
        return marked != nullptr;
    }));
    EXPECT_EQ(marked->offer().id, QStringLiteral("o25"));
    ASSERT_TRUE(testsupport::waitUntil([&] {
        const QRect inViewport(marked->mapTo(list->viewport(), QPoint(0, 0)), marked->size());
        return list->viewport()->rect().contains(inViewport);
    }));
    int highlighted = 0;
    for (int i = 0; i < list->rowCount(); ++i)
        highlighted += qobject_cast<OfferVyrelListCard *>(list->rowContent(i))->isHighlighted() ? 1 : 0;
    EXPECT_EQ(highlighted, 1);
}

TEST_F(OfferPostCreationNavigationTest, PricingInputsAreClearedButNotTheDiscountAmountOrTheExclusions)
{
    auto &c = calculator::tankConfigController();
    c.setAdditionalMarginPercent(5);
    c.setDiscountPercent(3);
    c.setAdditionalAmountInclVat(10);
    c.setManualPriceInclVat(1000);
    c.setPaymentType(QStringLiteral("X"));
    c.setPaymentTypeAdjustmentPercent(4);
    c.setDiscountAmountInclVat(20);
    c.setIsShippingExcluded(true);
    OfferPostCreationNavigation::resetConfiguratorPricingState();
    EXPECT_EQ(c.additionalMarginPercent() + c.discountPercent() + c.additionalAmountInclVat() + c.manualPriceInclVat()
                  + c.paymentTypeAdjustmentPercent(),
              0);
    EXPECT_TRUE(c.paymentType().isEmpty());
    // Those two are cleared elsewhere: the flags when the offer is stored, the amount when the
    // price adjustment page closes.
    EXPECT_EQ(c.discountAmountInclVat(), 20);
    EXPECT_TRUE(c.isShippingExcluded());
}

} // namespace
