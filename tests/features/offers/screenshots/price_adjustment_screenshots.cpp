/*
 * Renders the price adjustment page at several sizes, in light and then dark, and saves each view
 * as a PNG in the directory named by KORVALINE_SCREENSHOT_DIR. Inside the theme loop a table of
 * shots comes first, where each entry pairs a window size and role with a callback that puts the
 * opened page into the state to picture. One more page is then built by hand for an offer in an
 * edit session. A picture is grabbed after a pause for the page to settle, and its window is
 * dropped before the next is built.
 */
#include "core/models/payment_type_config.h"
#include "features/offers/controllers/edit_offer_controller.h"
#include "features/offers/pages/price_adjustment/widgets/discount_card.h"
#include "features/offers/pages/price_adjustment/widgets/pa_percent_rate_section.h"
#include "features/offers/pages/price_adjustment/widgets/pa_preset_chip.h"
#include "features/offers/pages/price_adjustment/widgets/price_adjustment_mobile_layout.h"
#include "tests/features/offers/ui/price_adjustment_page_fixture.h"
#include "ui/theme/app_font_loader.h"

#include <QDir>
#include <QScrollArea>
#include <QScrollBar>

#include <functional>

// The price adjustment screen, wide and narrow, for the README's screenshots.
TEST_F(PriceAdjustmentPageTest, Capture)
{
    const QString dir = qEnvironmentVariable("KORVALINE_SCREENSHOT_DIR");
    // Without a target directory the test stops here, before any window is built.
    ASSERT_FALSE(dir.isEmpty());
    AppFontLoader::ensureLoaded();
    AppSettings::instance().bindablePaymentTypes().setValue(
        {PaymentTypeConfig(QStringLiteral("Cash on order"), 0), PaymentTypeConfig(QStringLiteral("30-day cheque"), 5)});
    struct Shot {
        QString name;
        QSize size;
        bool manager;
        std::function<void()> arrange;
    };
    const QList<Shot> shots{
        {QStringLiteral("price-adjustment-1280x860"), {1280, 860}, false,
         [&] { find<DiscountCard>()->rateSection()->stepChips().at(2)->click(); }},
        {QStringLiteral("price-adjustment-below-cost-1280x860"), {1280, 860}, true,
         [&] {
             // The typed price is 80% of the cost with VAT: a cost of 100,000 and a factor of 1.2
             // give 120,000, so 96,000 is typed.
             const double cost = state().costInDisplay(QStringLiteral("TL")) * state().vatFactor();
             type(editor("manual_price_field"), typed(cost * 0.8));
         }},
        {QStringLiteral("price-adjustment-420x860"), {420, 860}, false,
         [&] { find<DiscountCard>()->rateSection()->stepChips().at(1)->click(); }},
        {QStringLiteral("price-adjustment-scrolled-420x860"), {420, 860}, true,
         [&] {
             find<DiscountCard>()->rateSection()->stepChips().at(1)->click();
             // The cast relies on this shot's narrow width giving the mobile layout; for another
             // layout it would return null.
             QScrollBar *bar = qobject_cast<PriceAdjustmentMobileLayout *>(page_->layoutWidget())->scrollView()->verticalScrollBar();
             bar->setValue(bar->maximum());
         }},
    };
    for (bool dark : {false, true}) {
        VyrelThemeScope::instance().setTheme(KorvalineVyrelTheme::resolve(dark));
        for (const Shot &shot : shots) {
            show(shot.manager, shot.size);
            shot.arrange();
            // A focused editor would draw its text cursor into the picture.
            editor("manual_price_field")->clearFocus();
            // The condition never holds, so the wait runs to its limit of 400 and gives the page
            // time to settle.
            testsupport::waitUntil([] { return false; }, 400);
            window_->navigator->grab().save(QDir(dir).filePath(
                shot.name + (dark ? QStringLiteral("-dark") : QStringLiteral("-light")) + QStringLiteral(".png")));
            window_.reset();
            QCoreApplication::processEvents();
        }
        // A manager fulfilling a request on an offer quoted before prices went up: the page says
        // so and shows both prices.
        AppSettings::instance().setIsManager(true);
        Offer quoted;
        quoted.id = QStringLiteral("19A4C2E1B07");
        quoted.offerNumber = quoted.id;
        quoted.currency = QStringLiteral("TL");
        quoted.aFull = 3;
        quoted.bFull = 2;
        quoted.hFull = 2;
        // The stored prices fit together at 20% VAT: 125,000 × 1.2 = 150,000.
        quoted.priceInclVat = 150000;
        quoted.priceExclVat = 125000;
        // The session is prepared to the end before the page is built on the same offer.
        QCoro::waitFor(EditOfferController::prepareEditSession(quoted));
        page_ = new PriceAdjustmentPage(EditOfferContext{quoted, std::nullopt, std::nullopt});
        window_ = std::make_unique<NavigatorWindow>(page_, QSize(1280, 860));
        ASSERT_TRUE(testsupport::waitUntil([&] { return page_->layoutWidget() != nullptr; }));
        testsupport::waitUntil([] { return false; }, 400);
        window_->navigator->grab().save(QDir(dir).filePath(QStringLiteral("price-adjustment-edit-prices-changed-1280x860-")
                                                           + (dark ? QStringLiteral("dark") : QStringLiteral("light"))
                                                           + QStringLiteral(".png")));
        window_.reset();
        QCoreApplication::processEvents();
    }
}
