#include "app/app_wiring.h"
#include "features/auth/pages/login_page.h"
#include "features/auth/widgets/auth_loading_primary_button.h"
#include "features/auth/widgets/login_form.h"
#include "features/auth/widgets/auth_form_input_group.h"
#include "common/inputs/app_labeled_text_field.h"
#include "core/utils/money_rounding.h"
#include "features/calculator/controllers/tank_configurator_controller.h"
#include "features/calculator/pages/tank_configurator_page.h"
#include "features/calculator/widgets/configurator_text.h"
#include "features/calculator/widgets/tank_configurator_price_summary_rows.h"
#include "features/calculator/widgets/tank_configurator_stats_row.h"
#include "features/offers/controllers/offers_list_controller.h"
#include "features/offers/controllers/price_adjustment_state.h"
#include "features/offers/domain/offer.h"
#include "features/offers/pages/offers_list_page.h"
#include "features/offers/pages/pdf_viewer_screen.h"
#include "features/offers/pages/price_adjustment/create_offer/create_offer_autocomplete_text_field.h"
#include "features/offers/pages/price_adjustment/create_offer/create_offer_page.h"
#include "features/offers/pages/price_adjustment/create_offer/create_offer_submit_button.h"
#include "features/offers/pages/price_adjustment/create_offer/create_offer_user_info_card.h"
#include "features/offers/pages/price_adjustment/price_adjustment_page.h"
#include "features/offers/pages/price_adjustment/widgets/discount_card.h"
#include "features/offers/pages/price_adjustment/widgets/pa_percent_rate_section.h"
#include "features/offers/pages/price_adjustment/widgets/pa_preset_chip.h"
#include "features/offers/pages/offer_detail/offer_detail_page.h"
#include "features/offers/widgets/offer_vyrel_list_card.h"
#include "features/shell/pages/app_shell_page.h"
#include "tests/app/splash_fixture.h"
#include "ui/shell/app_shell_controller.h"

#include <QLineEdit>
#include <QTest>

#include <gtest/gtest.h>

#include <cmath>

using namespace app;
using namespace features;
using namespace features::auth;
using namespace features::offers;
using namespace features::shell;

namespace {

using accounts::valueOf;

// The whole road from a configured tank to a stored offer, on the application's own wiring and
// screens, by a staff member who may quote: sign in, size a tank, give a 10 % discount on the
// price adjustment page, fill the customer, create; the offer's PDF opens above the offers tab, the
// offer is in the firm's database with the prices the page showed and appears on the offers tab.
class OfferMainRoadTest : public SplashFixture {
protected:
    void SetUp() override
    {
        SplashFixture::SetUp();
        AppClock::setInstanceForTesting(nullptr);
        installAppWiring();
    }

    void TearDown() override
    {
        OffersListController::resetInstanceForTesting();
        SplashFixture::TearDown();
    }

};

TEST_F(OfferMainRoadTest, AStaffQuoteFromTheConfiguratorToTheOffersTab)
{
    const auto [company, founder] = registerFirm(QStringLiteral("owner@tankworks.test"));
    const QString quoter = addStaff(company, QStringLiteral("quoter@tankworks.test"), {{"createQuotes", true}});
    openSplash(QSize(1280, 860));
    ASSERT_TRUE(settle([&] { return top<LoginPage>() != nullptr; }));
    LoginPage *login = top<LoginPage>();
    login->form()->inputs()->fields().at(0)->editor()->setText(QStringLiteral("quoter@tankworks.test"));
    login->form()->inputs()->fields().at(1)->editor()->setText(QString::fromLatin1(kPassword));
    QTest::mouseClick(login->form()->submitButton(), Qt::LeftButton);
    ASSERT_TRUE(settle([&] { return top<AppShellPage>() != nullptr; }));

    // Size the tank on the configurator tab and go on to price adjustment.
    AppShellController::instance().selectTab(AppShellController::kConfiguratorTab);
    calculator::TankConfiguratorController &configurator = calculator::tankConfigController();
    configurator.setAFull(3);
    configurator.setBFull(2);
    configurator.setHFull(2);
    calculator::TankConfiguratorPage *configuratorPage = nullptr;
    ASSERT_TRUE(settle([&] {
        configuratorPage = visibleChild<calculator::TankConfiguratorPage>(topPage());
        return configuratorPage != nullptr;
    }));
    QWidget *primary = nullptr;
    ASSERT_TRUE(settle([&] {
        primary = visibleChild<QWidget>(configuratorPage, QStringLiteral("configuratorPrimaryAction"));
        return primary && primary->isEnabled();
    }));
    QTest::mouseClick(primary, Qt::LeftButton);
    ASSERT_TRUE(settle([&] { return top<PriceAdjustmentPage>() != nullptr; }));
    PriceAdjustmentPage *adjustment = top<PriceAdjustmentPage>();

    // A 10 % discount from the discount card's chip; staff may give it (the tier allows 20 %).
    PaPresetChip *tenPercent = nullptr;
    for (DiscountCard *card : adjustment->findChildren<DiscountCard *>()) {
        if (!card->isVisibleTo(adjustment))
            continue;
        for (PaPresetChip *chip : card->rateSection()->stepChips()) {
            if (chip->label().contains(QStringLiteral("10")))
                tenPercent = chip;
        }
    }
    ASSERT_TRUE(tenPercent);
    QTest::mouseClick(tenPercent, Qt::LeftButton);
    ASSERT_TRUE(settle([&] { return std::abs(adjustment->state()->discountPercent() - 10) < 1e-9; }));
    const double basePriceTl = adjustment->state()->adjustedBasePriceTl();
    const double unitPriceTl = adjustment->state()->calculatePreviewPrices().finalPriceTl;
    EXPECT_NEAR(unitPriceTl, basePriceTl * 0.9, 1e-6);
    QWidget *confirm = visibleChild<QWidget>(adjustment, QStringLiteral("price_adjustment_confirm_button"));
    ASSERT_TRUE(confirm && confirm->isEnabled());
    QTest::mouseClick(confirm, Qt::LeftButton);

    // The customer, then create.
    ASSERT_TRUE(settle([&] { return top<CreateOfferPage>() != nullptr; }));
    CreateOfferPage *form = top<CreateOfferPage>();
    const QString number = form->offerNumber();
    form->userInfoCard()->customerTitleField()->setText(QStringLiteral("Kaya Tarım"));
    form->userInfoCard()->cityField()->setText(QStringLiteral("Konya"));
    QTest::mouseClick(form->submitButton(), Qt::LeftButton);

    // The new offer's PDF above its detail page, above the shell's offers tab; closing both shows
    // the offer on the list.
    ASSERT_TRUE(settle([&] { return top<PdfViewerScreen>() != nullptr && navigator->routes().size() == 3; }));
    EXPECT_EQ(top<PdfViewerScreen>()->offerId(), number);
    navigator->maybePop();
    ASSERT_TRUE(settle([&] { return top<OfferDetailPage>() != nullptr && navigator->routes().size() == 2; }));
    EXPECT_EQ(top<OfferDetailPage>()->offer().id, number);
    navigator->maybePop();
    ASSERT_TRUE(settle([&] { return top<AppShellPage>() != nullptr && navigator->routes().size() == 1; }));
    EXPECT_EQ(AppShellController::instance().selectedTab(), AppShellController::kOffersTab);
    ASSERT_TRUE(settle([&] {
        for (OfferVyrelListCard *c : topPage()->findChildren<OfferVyrelListCard *>()) {
            if (c->offer().id == number && c->isVisibleTo(topPage()))
                return true;
        }
        return false;
    }));

    // What the firm's database holds.
    const cloud::DocumentSnapshot doc =
        valueOf(store->doc(QStringLiteral("companies/%1/modular_tank/root/offers/%2").arg(company, number)).get());
    ASSERT_TRUE(doc.exists());
    const Offer stored = Offer::fromDocument(doc);
    EXPECT_EQ(stored.offerNumber, number);
    EXPECT_EQ(stored.customerTitle, QStringLiteral("Kaya Tarım"));
    EXPECT_EQ(stored.createdByUserId, quoter);
    EXPECT_EQ(stored.currency, QStringLiteral("TL"));
    // Kept in kuruş: the unit price rounded, the price with VAT rounded from that.
    EXPECT_EQ(stored.priceExclVat, core::MoneyRounding::toCents(unitPriceTl));
    EXPECT_EQ(stored.priceInclVat, core::MoneyRounding::toCents(core::MoneyRounding::toCents(unitPriceTl) * 1.2));
    EXPECT_EQ(stored.discountPercent, 10);
    EXPECT_EQ(stored.quantity, 1);
    EXPECT_EQ(std::tuple(stored.aFull, stored.bFull, stored.hFull), std::tuple(qint64(3), qint64(2), qint64(2)));
    ASSERT_TRUE(stored.thicknessSnapshot.has_value());
    EXPECT_EQ(stored.thicknessSnapshot->layerMm.size(), 2);
    // Leaving the price adjustment page took its adjustments out of the configurator.
    EXPECT_TRUE(settle([&] { return configurator.discountPercent() == 0; }));
    (void)founder;
}

// The firm's founder signs in on a desktop window and opens the configurator: the stats band over
// the page holds the volume, the dimensions and the price, as it does for the staff, although the
// founder's rights arrive after the shell was built.
TEST_F(OfferMainRoadTest, TheFoundersConfiguratorShowsTheStatsCardsAndThePrice)
{
    registerFirm(QStringLiteral("founder@tankworks.test"));
    openSplash(QSize(1280, 720));
    ASSERT_TRUE(settle([&] { return top<LoginPage>() != nullptr; }));
    LoginPage *login = top<LoginPage>();
    login->form()->inputs()->fields().at(0)->editor()->setText(QStringLiteral("founder@tankworks.test"));
    login->form()->inputs()->fields().at(1)->editor()->setText(QString::fromLatin1(kPassword));
    QTest::mouseClick(login->form()->submitButton(), Qt::LeftButton);
    ASSERT_TRUE(settle([&] { return top<AppShellPage>() != nullptr; }));

    AppShellController::instance().selectTab(AppShellController::kConfiguratorTab);
    calculator::TankConfiguratorPage *page = nullptr;
    ASSERT_TRUE(settle([&] {
        page = visibleChild<calculator::TankConfiguratorPage>(topPage());
        return page != nullptr;
    }));
    calculator::TankConfiguratorStatsRow *stats = nullptr;
    ASSERT_TRUE(settle([&] {
        stats = visibleChild<calculator::TankConfiguratorStatsRow>(page);
        return stats != nullptr && stats->isVisible() && stats->height() > 0;
    })) << "layout " << int(page->currentLayout());
    EXPECT_EQ(page->currentLayout(), calculator::TankConfiguratorPage::Layout::wide);
    ASSERT_EQ(stats->cardCount(), 3);
    EXPECT_TRUE(stats->isRowForm());
    for (int i = 0; i < stats->cardCount(); ++i) {
        EXPECT_TRUE(stats->card(i)->isVisible()) << i;
        EXPECT_GT(stats->card(i)->width(), 0) << i;
    }
    EXPECT_TRUE(stats->volumeLabel()->text().endsWith(QStringLiteral(" m³")));
    EXPECT_FALSE(stats->dimensionsLabel()->text().isEmpty());
    ASSERT_TRUE(stats->priceRows()->isVisible());
    EXPECT_FALSE(stats->priceRows()->inclVatAmount().isEmpty());
}

} // namespace
