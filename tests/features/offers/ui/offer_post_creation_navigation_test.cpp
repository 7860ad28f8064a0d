/*
 * Checks what happens right after an offer has been created: the pages stacked above the shell
 * close, the offers tab is selected and the new offer's detail page comes up, while the
 * configurator's pricing inputs are emptied. The fixture replaces process-wide state (preferences,
 * settings, configurator, shell controller, repository builders and controller hooks), so its
 * setup and teardown order matters. One test goes through the installed hook on a real navigator;
 * the other calls the reset directly to pin which inputs it must leave alone.
 */
#include "core/startup/app_repository_registry.h"
#include "core/stores/app_settings.h"
#include "core/stores/local_preferences.h"
#include "core/utils/detached_task.h"
#include "features/calculator/controllers/tank_configurator_controller.h"
#include "features/offers/controllers/create_offer_controller.h"
#include "features/offers/pages/offer_detail/offer_detail_page.h"
#include "features/offers/repositories/local_discount_request_repository.h"
#include "features/offers/repositories/local_offer_repository.h"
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
        // Preferences point at the temporary folder before the other instances are reset, so
        // whatever those read from preferences afterwards comes from this empty folder.
        core::LocalPreferences::resetInstanceForTesting(dir_.path());
        core::AppSettings::resetInstanceForTesting();
        calculator::TankConfiguratorController::resetInstanceForTesting();
        ui::AppShellController::resetForTesting();
        CreateOfferController::setHooks({});
        // The detail page follows its stored offer: it needs repositories, here this device's own.
        savedBuilders_ = core::AppRepositoryRegistry::featureBuilders();
        // Two entries are replaced in a copy. The remaining builders stay as they were, and the
        // untouched original waits in savedBuilders_ for TearDown.
        core::AppRepositoryRegistry::FeatureBuilders builders = savedBuilders_;
        // The flag is ignored, so the local repository is used whichever value the registry
        // passes.
        builders.offerRepository = [](bool) -> std::shared_ptr<OfferRepository> {
            return std::make_shared<LocalOfferRepository>();
        };
        builders.discountRequestRepository = [](bool) -> std::shared_ptr<DiscountRequestRepository> {
            return std::make_shared<LocalDiscountRequestRepository>();
        };
        core::AppRepositoryRegistry::resetForTesting();
        core::AppRepositoryRegistry::setFeatureBuilders(std::move(builders));
    }
    void TearDown() override
    {
        // Drops the hooks that install() put in place, so they do not reach the next test.
        CreateOfferController::setHooks({});
        core::AppRepositoryRegistry::resetForTesting();
        core::AppRepositoryRegistry::setFeatureBuilders(savedBuilders_);
        // The base class destroys the window here. It has to happen before the shell controller,
        // configurator and settings are reset, so that no page is left using instances that are
        // being replaced.
        OffersUiFixture::TearDown();
        ui::AppShellController::resetForTesting();
        calculator::TankConfiguratorController::resetInstanceForTesting();
        core::AppSettings::resetInstanceForTesting();
        core::LocalPreferences::resetInstanceForTesting();
    }

    // Outlives TearDown: the folder is deleted with the fixture object, after the preferences have
    // been moved off it.
    QTemporaryDir dir_;
    core::AppRepositoryRegistry::FeatureBuilders savedBuilders_;
};

// A created offer opens on its detail page above the offers tab: the pages above the shell close,
// the tab opens, and the call completes once the detail page is closed.
TEST_F(OfferPostCreationNavigationTest, TheNewOfferOpensOnItsDetailPageAboveTheOffersTab)
{
    const Offer created = offer(QStringLiteral("o25"), QStringLiteral("Customer 25"), QStringLiteral("1975"));
    controller().setOffersForTesting({created});
    showPage(QSize(800, 600));

    // The price adjustment page and the create-offer form, above the shell.
    auto *form = new QLabel(QStringLiteral("form"));
    window_->navigator->push(new ui::AppPageRoute([] { return new QLabel(QStringLiteral("price adjustment")); }), false);
    // The form is created outside the route's builder because its pointer is also the context
    // handed to the call below.
    window_->navigator->push(new ui::AppPageRoute([form] { return form; }), false);
    ASSERT_EQ(window_->navigator->routes().size(), 3);
    auto &c = calculator::tankConfigController();
    c.setDiscountPercent(10);
    c.setPaymentType(QStringLiteral("X"));

    Offer mine = created;
    mine.createdByUserId = QStringLiteral("maker");

    OfferPostCreationNavigation::install();
    bool closed = false;
    // The lambda captures nothing and takes its data as parameters. Parameters are copied into the
    // coroutine's frame, while captures would live in this temporary closure, which is gone once
    // the statement ends and the coroutine is still suspended.
    core::DetachedTask::start([](QWidget *context, Offer o, bool *done) -> QCoro::Task<void> {
        co_await CreateOfferController::hooks().openOfferDetailAfterCreation(context, o);
        *done = true;
    }(form, mine, &closed));

    OfferDetailPage *detail = nullptr;
    ASSERT_TRUE(testsupport::waitUntil([&] { return (detail = window_->find<OfferDetailPage>()) != nullptr; }));
    EXPECT_EQ(detail->offer().id, QStringLiteral("o25"));
    // Two pages closed and one opened: 3 - 2 + 1 = 2, the offers list and the detail page above
    // it.
    EXPECT_EQ(window_->navigator->routes().size(), 2);
    EXPECT_EQ(ui::AppShellController::instance().selectedTab(), ui::AppShellController::kOffersTab);
    EXPECT_EQ(c.discountPercent(), 0);
    EXPECT_TRUE(c.paymentType().isEmpty());
    EXPECT_FALSE(closed);

    window_->navigator->maybePop();
    ASSERT_TRUE(testsupport::waitUntil([&] { return closed; }));
    EXPECT_EQ(window_->navigator->routes().size(), 1);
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
    // The inputs were set to 5, 3, 10, 1000 and 4, so the sum is zero only when each of them has
    // been cleared.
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
