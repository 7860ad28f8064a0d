/*
 * Checks the configurator's cards, its actions and the texts they draw. Most tests change the
 * shared controller, the settings or a tank and then read the widgets without rebuilding them,
 * which shows that the widgets follow that state by themselves. ConfiguratorWindow places the
 * pieces on a real navigator for tests that click or count opened pages. The tests at the end
 * cover the text widgets beneath the cards: a figure keeps its size hint while its shape stays the
 * same, and it is drawn exactly as ordinary text would be.
 */
#include "tests/features/calculator/ui/configurator_display_fixture.h"

#include "common/selection/app_shortcut_group.h"
#include "common/selection/app_shortcut_link.h"
#include "common/selection/app_sliding_segmented_control.h"
#include "common/widgets/app_primary_button_expanded.h"
#include "common/widgets/app_snack_bar.h"
#include "common/widgets/exchange_rate_badge.h"
#include "core/utils/locale_number_helper.h"
#include "features/calculator/pages/bom_and_cost_page.h"
#include "features/calculator/utils/height_area_error_messages.h"
#include "features/calculator/widgets/compact_volume_card.h"
#include "features/calculator/widgets/compact_volume_official_badge.h"
#include "features/calculator/widgets/compact_volume_warning_banner.h"
#include "features/calculator/widgets/configurator_text.h"
#include "features/calculator/widgets/currency_selector.h"
#include "features/calculator/widgets/currency_selector_header_block.h"
#include "features/calculator/widgets/tank_configurator_actions_panel.h"
#include "features/calculator/widgets/tank_configurator_price_summary_rows.h"
#include "features/calculator/widgets/tank_configurator_stats_row.h"
#include "tests/support/test_support.h"
#include "ui/navigation/app_navigator.h"
#include "ui/navigation/app_page_route.h"
#include "ui/navigation/navigation_service.h"

#include <QApplication>
#include <QFontMetricsF>
#include <QImage>
#include <QPainter>
#include <QStaticText>
#include <QLabel>
#include <QTest>
#include <QVBoxLayout>

#include <memory>
#include <optional>

using namespace features;

using namespace features::calculator;

namespace {

// The configurator's pieces as a page on a real navigator: what the configurator page will
// place, driven the way a user drives it.
struct ConfiguratorWindow {
    // Without a revision the actions panel offers a price quote; with one it sends a revision
    // request. When the constructor returns, the window is shown and laid out, and the page is the
    // only route.
    explicit ConfiguratorWindow(std::optional<RevisionRequestContext> revision = std::nullopt,
                                QSize size = QSize(1100, 900))
        : navigator(std::make_unique<AppNavigator>())
    {
        navigator->resize(size);
        NavigationService::setNavigator(navigator.get());
        page = new QWidget;
        auto *column = new QVBoxLayout(page);
        stats = new TankConfiguratorStatsRow(true);
        card = new CompactVolumeCard(true);
        // The panel gets the address of the property and not its value, so a test can start and
        // end a request while the panel is on screen.
        actions = new TankConfiguratorActionsPanel(revision, &revisionSubmitting);
        column->addWidget(stats);
        column->addWidget(card);
        column->addWidget(actions);
        column->addStretch(1);
        QWidget *built = page;
        navigator->push(new AppPageRoute([built] { return built; }), false);
        navigator->show();
        QApplication::setActiveWindow(navigator.get());
        (void)QTest::qWaitForWindowExposed(navigator.get());
        QCoreApplication::processEvents();
    }
    // The body runs before the members are destroyed, so the service lets go of the navigator
    // while it still exists.
    ~ConfiguratorWindow() { NavigationService::setNavigator(nullptr); }

    // 1 means that only the configurator's own page is open; each page pushed on top adds one.
    int routeCount() const { return int(navigator->routes().size()); }
    // Stands in for the configurator page's; declared first, so it outlives the panel.
    QProperty<bool> revisionSubmitting{false};
    std::unique_ptr<AppNavigator> navigator;
    // Plain pointers for access only: the layout makes the three widgets children of `page`, which
    // is shown through the navigator.
    QWidget *page;
    TankConfiguratorStatsRow *stats;
    CompactVolumeCard *card;
    TankConfiguratorActionsPanel *actions;
};

// Presses and releases at the centre of the segment, so the control sees a tap and not a drag.
void clickSegment(AppSlidingSegmentedControl *control, int index)
{
    const QPoint at = control->segmentRect(index).center().toPoint();
    QTest::mousePress(control, Qt::LeftButton, {}, at);
    QTest::mouseRelease(control, Qt::LeftButton, {}, at);
}

// The text a price row should show in English: two decimals, a space and the currency code.
QString amount(double value, const QString &currency)
{
    return LocaleNumberHelper::format(QStringLiteral("en"), value, 2) + QLatin1Char(' ') + currency;
}

} // namespace

TEST_F(ConfiguratorDisplayTest, HeightAreaMessagesNameEachBrokenRuleTallerRuleFirst)
{
    const QString tall = tr("err_height_3_footprint");
    const QString any = tr("err_height_1_footprint");
    struct Case {
        double a, b, h;
        QStringList expected;
    };
    // 1 x 1 x 3.5 breaks only the rule for tall tanks and 0.5 x 2 x 1.5 only the other one. 0.5 x
    // 3 x 4 breaks both, and then the taller rule's message comes first. 0.5 x 0.5 x 1 breaks
    // neither.
    const Case cases[] = {
        {0.5, 2, 1.5, {any}},
        {1, 1, 3.5, {tall}},
        {0.5, 3, 4, {tall, any}},
        {2, 2, 4, {}},
        {0.5, 0.5, 1, {}},
    };
    for (const Case &c : cases) {
        TankParametersModel tank;
        // Splits a measure into full modules and a half: 3.5 becomes 3 and true. Any fraction
        // counts as a half, so the cases use steps of 0.5 only.
        tank.aFull = int(c.a);
        tank.aHalf = c.a - int(c.a) > 0;
        tank.bFull = int(c.b);
        tank.bHalf = c.b - int(c.b) > 0;
        tank.hFull = int(c.h);
        tank.hHalf = c.h - int(c.h) > 0;
        EXPECT_EQ(heightAreaErrorMessages(tank), c.expected) << c.a << " x " << c.b << " x " << c.h;
    }
    // If a key had no text, the comparisons above would be between empty strings and prove little.
    EXPECT_FALSE(tall.isEmpty());
    EXPECT_FALSE(any.isEmpty());
}

TEST_F(ConfiguratorDisplayTest, SwitchingCurrencyChangesEveryPriceOnScreenAndPersists)
{
    ConfiguratorWindow window;
    const auto prices = window.page->findChildren<TankConfiguratorPriceSummaryRows *>();
    ASSERT_EQ(prices.size(), 2); // the compact card and the selling-price card
    for (auto *rows : prices)
        EXPECT_TRUE(rows->exclVatAmount().endsWith(QStringLiteral(" TL"))) << rows->exclVatAmount().toStdString();
    // Visibility is asked relative to the page, so the answer depends on the badge and the widgets
    // between them, not on whether the window is on screen.
    EXPECT_FALSE(window.card->rateBadge()->isVisibleTo(window.page));
    EXPECT_FALSE(window.stats->priceHeader()->badge()->isVisibleTo(window.page));

    // The user picks USD on the card's selector.
    clickSegment(window.card->currencySelector()->control(), 1);
    ASSERT_TRUE(testsupport::waitUntil([] { return tankConfigController().displayCurrency() == QLatin1String("USD"); }));
    // Both prices are optional, and the loop below dereferences them, so the test has to stop here
    // if one is absent.
    ASSERT_TRUE(controller().displayPriceExclVat() && controller().displayPriceInclVat());
    // One click on the card's selector has to change the rows in both cards, because they read the
    // same display currency from the controller.
    for (auto *rows : prices) {
        EXPECT_EQ(rows->exclVatAmount(), amount(*controller().displayPriceExclVat(), QStringLiteral("USD")));
        EXPECT_EQ(rows->inclVatAmount(), amount(*controller().displayPriceInclVat(), QStringLiteral("USD")));
    }
    // The selector that was not clicked has to move along with the other.
    for (auto *selector : window.page->findChildren<CurrencySelector *>())
        EXPECT_EQ(selector->control()->selectedIndex(), 1);
    const QString usdLabel = ExchangeRateBadge::formatLabel(QStringLiteral("USD"), QStringLiteral("en"),
                                                            controller().displayUsdRate());
    EXPECT_TRUE(window.card->rateBadge()->isVisibleTo(window.page));
    EXPECT_EQ(window.card->rateBadge()->label(), usdLabel);
    EXPECT_EQ(window.stats->priceHeader()->badge()->label(), usdLabel);

    // From USD to EUR on the stats row's selector: the badges swap code and rate.
    clickSegment(window.stats->priceHeader()->selector()->control(), 2);
    ASSERT_TRUE(testsupport::waitUntil([] { return tankConfigController().displayCurrency() == QLatin1String("EUR"); }));
    const QString eurLabel = ExchangeRateBadge::formatLabel(QStringLiteral("EUR"), QStringLiteral("en"),
                                                            controller().displayEurRate());
    EXPECT_EQ(window.card->rateBadge()->label(), eurLabel);
    EXPECT_EQ(window.stats->priceHeader()->badge()->label(), eurLabel);
    for (auto *rows : prices)
        EXPECT_TRUE(rows->inclVatAmount().endsWith(QStringLiteral(" EUR")));

    // The choice is in the preferences: a new settings store starts with it.
    EXPECT_EQ(LocalPreferences::instance().getString(QString::fromLatin1(AppSettings::kDisplayCurrencyKey)),
              QStringLiteral("EUR"));
}

TEST_F(ConfiguratorDisplayTest, ChosenCurrencyIsThereAfterARestart)
{
    {
        // Destroyed at the end of this block, before the singletons it works with are reset.
        CurrencySelector selector;
        selector.choose(QStringLiteral("USD"));
    }
    // Acts out a restart. The controller is reset before the settings and once more after they
    // have loaded, so that the card below meets a controller that starts from the loaded currency
    // and not from an earlier state.
    TankConfiguratorController::resetInstanceForTesting();
    AppSettings::resetInstanceForTesting();
    QCoro::waitFor(AppSettings::instance().load());
    TankConfiguratorController::resetInstanceForTesting();
    CompactVolumeCard card(true);
    EXPECT_EQ(controller().displayCurrency(), QStringLiteral("USD"));
    EXPECT_EQ(card.currencySelector()->control()->selectedIndex(), 1);
    EXPECT_TRUE(card.priceRows()->exclVatAmount().endsWith(QStringLiteral(" USD")));
}

TEST_F(ConfiguratorDisplayTest, CompactCardWithoutPricingShowsVolumeOnly)
{
    CompactVolumeCard priced(true);
    EXPECT_EQ(priced.titleKey(), QStringLiteral("configurator_section_pricing"));
    EXPECT_NE(priced.priceSection(), nullptr);

    // Without pricing the price parts are not built at all, which is stronger than hiding them:
    // the accessors return null, and no selector or price row exists among the children.
    CompactVolumeCard volumeOnly(false);
    EXPECT_EQ(volumeOnly.titleKey(), QStringLiteral("configurator_section_volume"));
    EXPECT_EQ(volumeOnly.currencyToolbar(), nullptr);
    EXPECT_EQ(volumeOnly.priceSection(), nullptr);
    EXPECT_TRUE(volumeOnly.findChildren<CurrencySelector *>().isEmpty());
    EXPECT_TRUE(volumeOnly.findChildren<TankConfiguratorPriceSummaryRows *>().isEmpty());
}

TEST_F(ConfiguratorDisplayTest, VolumeAndDimensionsFollowTheTankAndTheLanguage)
{
    CompactVolumeCard card(false);
    TankConfiguratorStatsRow stats(false);
    const TankConfiguratorController &c = controller();
    // 2 x 2 x 2 modules of 1.08 m.
    EXPECT_EQ(card.volumeLabel()->text(), QStringLiteral("10.08 m³"));
    EXPECT_EQ(card.litresLabel()->text(), QStringLiteral("(10,078 liters)"));
    EXPECT_EQ(card.dimensionsLabel()->text(), QStringLiteral("Dimensions: 2.16 × 2.16 × 2.16 m"));
    // The stats row shows the same figures in a plainer form than the card: no brackets around the
    // litres, and a letter x between the sides instead of the multiplication sign.
    EXPECT_EQ(stats.litresLabel()->text(), QStringLiteral("10,078 liters"));
    EXPECT_EQ(stats.dimensionsLabel()->text(),
              QStringLiteral("2.16 x 2.16 x 2.16 ") + tr("summary_dimensions_unit"));
    EXPECT_EQ(card.materialLabel()->text(), tr("material_label") + QStringLiteral(": ") + tr("material_stainless"));
    EXPECT_FALSE(card.officialBadge()->isVisibleTo(&card));

    controller().setIsStainless(false);
    controller().setIsOfficial(true);
    // Setting the tank after the two flags shows that the widgets keep following the controller
    // through several changes in a row.
    setTank(1, 1, 1.5);
    EXPECT_EQ(stats.materialLabel()->text(), tr("material_galvanized"));
    EXPECT_TRUE(card.officialBadge()->isVisibleTo(&card));
    EXPECT_TRUE(stats.officialBadge()->isVisibleTo(&stats));
    // The expected volume is read from the controller, so this checks that the label is up to date
    // and not the arithmetic, which the 2 x 2 x 2 tank covers.
    EXPECT_EQ(card.volumeLabel()->text(), LocaleNumberHelper::format(QStringLiteral("en"), c.volumeM3(), 2) + QStringLiteral(" m³"));

    // Turkish: grouping with ".", decimals with ","; the same widgets, relabelled.
    setTank(2, 2, 2);
    settings().setLocale(QStringLiteral("tr"));
    EXPECT_EQ(card.volumeLabel()->text(), QStringLiteral("10,08 m³"));
    EXPECT_EQ(card.litresLabel()->text(), QStringLiteral("(10.078 ") + tr("liters_unit") + QLatin1Char(')'));
    EXPECT_EQ(card.officialBadge()->text(), tr("status_official"));
    settings().setLocale(QStringLiteral("de"));
    EXPECT_EQ(stats.litresLabel()->text(), QStringLiteral("10.078 Liter"));
}

TEST_F(ConfiguratorDisplayTest, VatRateFillsTheSecondRowsLabel)
{
    CompactVolumeCard card(true);
    EXPECT_EQ(card.priceRows()->exclVatLabel(), tr("excl_vat"));
    EXPECT_EQ(card.priceRows()->inclVatLabel(), QStringLiteral("Incl. VAT (20%)"));
    // Written straight to the bindable property: the label has to change through its binding, with
    // no reload and no new card.
    settings().bindableKdvRate().setValue(18);
    EXPECT_EQ(card.priceRows()->inclVatLabel(), QStringLiteral("Incl. VAT (18%)"));
}

TEST_F(ConfiguratorDisplayTest, HeightAreaErrorShowsTheBannerAndDisablesTheActionsSilently)
{
    settings().setIsManager(true);
    ConfiguratorWindow window;
    // Everything that must vanish or go dead below is first seen present and working; otherwise
    // those checks would also pass on a panel that never offered the actions.
    ASSERT_TRUE(window.actions->bomShortcut()->isVisibleTo(window.page));
    EXPECT_TRUE(window.actions->bomLink()->isEnabled());
    EXPECT_TRUE(window.actions->primaryButton()->hasPressAction());

    // This tank breaks only the lower of the two height rules, so the banner holds one message, a
    // space and then the general note that no price could be worked out.
    setTank(0.5, 2, 1.5);
    const QString expected = tr("err_height_1_footprint") + QLatin1Char(' ') + tr("price_calculation_error");
    EXPECT_TRUE(window.card->warningBanner()->isVisibleTo(window.page));
    EXPECT_EQ(window.card->warningBanner()->text(), expected);
    // The card gives up its prices and its currency toolbar, and the stats row its price header
    // and rows, so no outdated price stays next to the warning.
    EXPECT_FALSE(window.card->priceRows()->isVisibleTo(window.page));
    EXPECT_FALSE(window.card->currencyToolbar()->isVisibleTo(window.page));
    EXPECT_TRUE(window.stats->warningBanner()->isVisibleTo(window.page));
    EXPECT_FALSE(window.stats->priceHeader()->isVisibleTo(window.page));
    EXPECT_FALSE(window.stats->priceRows()->isVisibleTo(window.page));

    EXPECT_FALSE(window.actions->bomLink()->isEnabled());
    EXPECT_FALSE(window.actions->primaryButton()->hasPressAction());
    // Clicks the dead controls all the same. Any page or message the clicks might cause gets its
    // chance in processEvents, and then there must be neither a second route nor a snack bar.
    QTest::mouseClick(window.actions->primaryButton(), Qt::LeftButton);
    QTest::mouseClick(window.actions->bomLink(), Qt::LeftButton);
    QCoreApplication::processEvents();
    EXPECT_EQ(window.routeCount(), 1);
    EXPECT_EQ(AppSnackBar::current(), nullptr);

    // A sound tank again: prices and actions come back.
    setTank(2, 2, 2);
    EXPECT_TRUE(window.card->priceRows()->isVisibleTo(window.page));
    EXPECT_TRUE(window.stats->priceHeader()->isVisibleTo(window.page));
    EXPECT_TRUE(window.actions->primaryButton()->hasPressAction());
    EXPECT_TRUE(window.actions->bomLink()->isEnabled());
}

TEST_F(ConfiguratorDisplayTest, InvalidGeometryWithoutMessagesDisablesBothActions)
{
    settings().setIsManager(true);
    TankConfiguratorActionsPanel panel(std::nullopt);
    // A height of zero needs both calls: with the half module left on, the tank would still be
    // half a module high. It shows that the actions depend on the controller's isValid, as well as
    // on the height rules.
    controller().setHFull(0);
    controller().setHHalf(false);
    ASSERT_FALSE(controller().isValid());
    EXPECT_FALSE(panel.bomLink()->isEnabled());
    EXPECT_FALSE(panel.primaryButton()->hasPressAction());
}

TEST_F(ConfiguratorDisplayTest, StatsRowStacksBelow560AndSharesTheRowTwoTwoThree)
{
    TankConfiguratorStatsRow stats(true);
    EXPECT_EQ(stats.cardCount(), 3);
    // 560 is the first width that places the cards in a row; at 559 they still stand one below the
    // other.
    stats.resize(559, 400);
    stats.show();
    QCoreApplication::processEvents();
    EXPECT_FALSE(stats.isRowForm());
    EXPECT_GT(stats.card(1)->y(), stats.card(0)->y());

    stats.resize(560, 400);
    QCoreApplication::processEvents();
    EXPECT_TRUE(stats.isRowForm());
    EXPECT_EQ(stats.card(1)->y(), stats.card(0)->y());
    // In the row form the cards share one height, although their contents differ.
    EXPECT_EQ(stats.card(0)->height(), stats.card(2)->height());

    stats.resize(1008, 400);
    QCoreApplication::processEvents();
    // Two gaps of 8 leave 992 of the 1008 pixels, and a seventh of that is about 141.7. The cards
    // are thus about 283, 283 and 425 wide; the tolerance of 2 allows for rounding to whole
    // pixels.
    const double unit = (1008 - 2 * 8) / 7.0;
    EXPECT_NEAR(stats.card(0)->width(), 2 * unit, 2);
    EXPECT_NEAR(stats.card(1)->width(), 2 * unit, 2);
    EXPECT_NEAR(stats.card(2)->width(), 3 * unit, 2);

    // Without pricing the third card is missing, and no hidden currency selector is left behind.
    TankConfiguratorStatsRow volumeOnly(false);
    EXPECT_EQ(volumeOnly.cardCount(), 2);
    EXPECT_EQ(volumeOnly.priceHeader(), nullptr);
    EXPECT_TRUE(volumeOnly.findChildren<CurrencySelector *>().isEmpty());
}

// The stats' wrapped texts keep the heights they measured only for the text and font they
// measured: after a new text, and after the row changes form (and with it the fonts), each asks
// for the height a fresh text of the same text and style would.
TEST_F(ConfiguratorDisplayTest, StatsLabelsMeasureTheirNewTextAndFont)
{
    TankConfiguratorStatsRow stats(true);
    const auto labels = [&] {
        return QList<ConfiguratorClampedText *>{stats.volumeLabel(), stats.litresLabel(), stats.materialLabel(),
                                                stats.dimensionsLabel()};
    };
    const auto expectFreshHeights = [&](const char *when) {
        for (ConfiguratorClampedText *label : labels()) {
            // A new text widget has no earlier measurement to reuse, so its height is the right
            // one for this text and style. The label must agree with it at a width that wraps, a
            // middle one and a wide one.
            ConfiguratorClampedText fresh(label->style(), [] { return QColor(Qt::black); }, 1000);
            fresh.setText(label->text());
            for (const int width : {60, 140, 400})
                EXPECT_EQ(label->heightForWidth(width), fresh.heightForWidth(width))
                    << when << " " << label->objectName().toStdString() << " at " << width;
        }
    };
    stats.resize(1008, 400);
    stats.show();
    QCoreApplication::processEvents();
    ASSERT_TRUE(stats.isRowForm());
    expectFreshHeights("row form");
    // Longer figures under unchanged fonts: a height remembered for the previous text would be
    // wrong here.
    setTank(12, 8, 4.5);
    expectFreshHeights("new texts");
    // 420 is below the limit of 560, so the row turns into the stacked form.
    stats.resize(420, 400);
    QCoreApplication::processEvents();
    ASSERT_FALSE(stats.isRowForm());
    expectFreshHeights("stacked form");
    // A font changed under the same text (as a change of theme does) is measured again.
    for (ConfiguratorClampedText *label : {stats.volumeLabel(), stats.dimensionsLabel()}) {
        VyrelTextStyle larger = label->style();
        // Only the size changes and the text stays, so heights remembered by text alone would be
        // far too small.
        larger.pixelSize *= 2;
        label->setStyle(larger);
    }
    expectFreshHeights("a larger font");
}

TEST_F(ConfiguratorDisplayTest, BillOfMaterialsShortcutIsForManagersOutsideRevisionMode)
{
    {
        // Limited to this block, so that the panel is gone before the manager's right is set for
        // the second half.
        TankConfiguratorActionsPanel staff(std::nullopt);
        EXPECT_FALSE(staff.bomShortcut()->isVisibleTo(&staff));
        EXPECT_EQ(staff.primaryButton()->text(), tr("price_and_quote_btn"));
        // Losing or gaining the right while the page is open shows at once.
        settings().setIsManager(true);
        EXPECT_TRUE(staff.bomShortcut()->isVisibleTo(&staff));
        settings().setIsManager(false);
        EXPECT_FALSE(staff.bomShortcut()->isVisibleTo(&staff));
    }
    settings().setIsManager(true);
    // Even for a manager the shortcut stays hidden in a revision, so the check cannot pass merely
    // because the right is missing.
    TankConfiguratorActionsPanel revision(RevisionRequestContext{QStringLiteral("order-1")});
    EXPECT_FALSE(revision.bomShortcut()->isVisibleTo(&revision));
    EXPECT_EQ(revision.primaryButton()->text(), tr("order_revision_submit_request"));
}

TEST_F(ConfiguratorDisplayTest, RunningRevisionRequestShowsProgressAndIgnoresTaps)
{
    int submitted = 0;
    ConfiguratorNavigationHooks hooks;
    // Stands in for the real request: it counts the call and completes at once. The hook is
    // installed before the window exists, and the count is the only effect the test looks at.
    hooks.submitRevisionRequest = [&submitted](QWidget *, RevisionRequestContext) -> QCoro::Task<void> {
        ++submitted;
        co_return;
    };
    setConfiguratorNavigationHooks(hooks);
    ConfiguratorWindow window(RevisionRequestContext{QStringLiteral("order-1")});
    AppPrimaryButtonExpanded *button = window.actions->primaryButton();

    // The window owns this property and the panel watches it, so the button changes to its loading
    // state without any event being processed.
    window.revisionSubmitting.setValue(true);
    EXPECT_TRUE(button->isLoading());
    QTest::mouseClick(button, Qt::LeftButton);
    QCoreApplication::processEvents();
    EXPECT_EQ(submitted, 0);

    window.revisionSubmitting.setValue(false);
    EXPECT_FALSE(button->isLoading());
    QTest::mouseClick(button, Qt::LeftButton);
    // The count has to be exactly 1: the tap made during the request was dropped and not kept for
    // later.
    ASSERT_TRUE(testsupport::waitUntil([&] { return submitted == 1; }));
}

TEST_F(ConfiguratorDisplayTest, PrimaryActionOpensPriceAdjustmentForAllowedUsersOnly)
{
    ConfiguratorNavigationHooks hooks;
    // A label with its own object name takes the place of the screen, so the test can tell that
    // this very page was pushed.
    hooks.buildPriceAdjustmentPage = [] {
        auto *page = new QLabel(QStringLiteral("real"));
        page->setObjectName(QStringLiteral("realPriceAdjustment"));
        return page;
    };
    setConfiguratorNavigationHooks(hooks);
    ConfiguratorWindow window;
    QTest::mouseClick(window.actions->primaryButton(), Qt::LeftButton);
    ASSERT_TRUE(testsupport::waitUntil([&] { return window.routeCount() == 2; }));
    EXPECT_EQ(window.navigator->topRoute()->widget()->objectName(), QStringLiteral("realPriceAdjustment"));
    // Back to the first page, so that the next press starts from one route and an unwanted page
    // would show in the count.
    window.navigator->maybePop();
    ASSERT_TRUE(testsupport::waitUntil([&] { return window.routeCount() == 1; }));

    // Someone who lost the right to make quotes while the page was open: no reaction.
    auth::CurrentUser::setForTesting(std::optional<AppUser>(quoteMaker().withCreateQuotes(false)));
    QTest::mouseClick(window.actions->primaryButton(), Qt::LeftButton);
    // The same action without the button. Waiting for it to end makes sure that the count below is
    // not taken too early.
    QCoro::waitFor(navigateToPriceAdjustment(window.page));
    EXPECT_EQ(window.routeCount(), 1);
}

TEST_F(ConfiguratorDisplayTest, WithoutThePriceAdjustmentScreenThePrimaryActionOpensNothing)
{
    ConfiguratorWindow window;
    // No hook for building the page is set here, and the call has to complete normally and leave
    // the configurator on top.
    QCoro::waitFor(navigateToPriceAdjustment(window.page));
    EXPECT_EQ(window.routeCount(), 1);
}

TEST_F(ConfiguratorDisplayTest, ManagerOpensTheBillOfMaterialsFromTheShortcut)
{
    settings().setIsManager(true);
    ConfiguratorWindow window;
    QTest::mouseClick(window.actions->bomLink(), Qt::LeftButton);
    ASSERT_TRUE(testsupport::waitUntil([&] { return window.routeCount() == 2; }));
    // The cast gives null for a page of another class, so this also checks which page was opened.
    auto *page = qobject_cast<BomAndCostPage *>(window.navigator->topRoute()->widget());
    ASSERT_NE(page, nullptr);
    EXPECT_FALSE(page->isRefused());
}

// A program that skips the hidden shortcut and asks for the page itself, or builds it.
TEST_F(ConfiguratorDisplayTest, StaffIsRefusedTheBillOfMaterialsWhenOpeningItDirectly)
{
    settings().setIsManager(false);
    ConfiguratorWindow window;
    EXPECT_FALSE(window.actions->bomShortcut()->isVisibleTo(window.page));
    // First way round the hidden shortcut: the navigation function checks the right itself and
    // pushes nothing.
    QCoro::waitFor(navigateToBomAndCost(window.page));
    EXPECT_EQ(window.routeCount(), 1);

    // Second way: the page built by hand. It refuses by itself and has no table, so there are no
    // figures that could be uncovered.
    BomAndCostPage page;
    EXPECT_TRUE(page.isRefused());
    EXPECT_EQ(page.table(), nullptr);
    auto *refusal = page.findChild<QLabel *>(QStringLiteral("bomRefusal"));
    ASSERT_NE(refusal, nullptr);
    EXPECT_EQ(refusal->text(), tr("bom_access_denied_message"));
    // Goes through every label on the refused page, since a price must not appear outside the
    // table either.
    for (QLabel *label : page.findChildren<QLabel *>())
        EXPECT_FALSE(label->text().contains(QStringLiteral(" TL"))) << label->text().toStdString();
}

TEST_F(ConfiguratorDisplayTest, HeaderBlockShowsTheBadgeForForeignCurrenciesOnly)
{
    CurrencySelectorHeaderBlock block(new QLabel(QStringLiteral("title")));
    EXPECT_FALSE(block.badge()->isVisibleTo(&block));
    settings().setDisplayCurrency(QStringLiteral("USD"));
    EXPECT_TRUE(block.badge()->isVisibleTo(&block));
    EXPECT_EQ(block.badge()->currencyCode(), QStringLiteral("USD"));
    // The badge carries the rate the controller uses for display, so the rate shown and the
    // converted prices agree.
    EXPECT_EQ(block.badge()->rate(), controller().displayUsdRate());
    // A currency other than USD and EUR leaves the badge hidden, the same as at the start.
    settings().setDisplayCurrency(QStringLiteral("GBP"));
    EXPECT_FALSE(block.badge()->isVisibleTo(&block));
}

TEST(ExchangeRateBadgeTest, LabelUsesTheLanguagesNotationWithTwoDecimals)
{
    // The language decides the separators and the code is shown as given: 36.4523 is rounded to
    // 36,45 in Turkish, and 1234.5 gets a second decimal and a grouping sign.
    EXPECT_EQ(ExchangeRateBadge::formatLabel(QStringLiteral("USD"), QStringLiteral("tr"), 36.4523),
              QStringLiteral("1 USD = 36,45 TL"));
    EXPECT_EQ(ExchangeRateBadge::formatLabel(QStringLiteral("EUR"), QStringLiteral("en"), 1234.5),
              QStringLiteral("1 EUR = 1,234.50 TL"));
    EXPECT_EQ(ExchangeRateBadge::formatLabel(QStringLiteral("EUR"), QStringLiteral("de"), 1234.5),
              QStringLiteral("1 EUR = 1.234,50 TL"));
}

// Every text of these screens is in the table in all three languages.
TEST(ConfiguratorTextsTest, EveryKeyOfTheCardsAndTheBillOfMaterialsIsTranslated)
{
    // A list kept by hand: a text newly used on these screens is checked only once its key is
    // added here.
    const char *keys[] = {
        "configurator_section_pricing", "configurator_section_volume", "liters_unit", "dimensions_label",
        "material_label", "material_stainless", "material_galvanized", "excl_vat", "incl_vat",
        "err_height_3_footprint", "err_height_1_footprint", "price_calculation_error", "status_official",
        "configurator_stat_volume", "configurator_stat_dimensions_material", "selling_price",
        "summary_dimensions_unit", "bom_title", "price_and_quote_btn", "order_revision_submit_request",
        "bom_material", "bom_thickness", "bom_quantity", "bom_weight", "bom_unit_price", "bom_total",
        "bom_total_cost", "bom_sheet_weight", "bom_access_denied_message", "price_adjustment_title",
        "exchange_rates_last_updated",
        "exchange_rates_source_tcmb", "exchange_rates_source_fallback"};
    for (const char *language : {"tr", "en", "de"})
        for (const char *key : keys)
            EXPECT_FALSE(LabelTranslation::translate(QString::fromLatin1(key), QString::fromLatin1(language)).isEmpty())
                << key << " in " << language;
}

// The compact card's figures stand one after another at their own texts' widths, as labels
// did, after every new text; a row breaks only when the widest figures of their shapes would not
// fit, and then no figure is cut.
TEST_F(ConfiguratorDisplayTest, CompactCardFiguresStandAtTheirOwnWidths)
{
    CompactVolumeCard card(false);
    card.resize(480, 300);
    card.show();
    QCoreApplication::processEvents();
    // The gaps are 6 pixels between volume and litres and 12 between dimensions and material. Each
    // is counted from the end of the text, rounded up to a whole pixel, and not from the end of
    // the widget, so spare width kept for wider digits must not push the neighbour away.
    const auto expectSideBySide = [&](const char *when) {
        SCOPED_TRACE(when);
        ConfiguratorLineText *volume = card.volumeLabel();
        ConfiguratorLineText *dimensions = card.dimensionsLabel();
        EXPECT_EQ(card.litresLabel()->y(), volume->y());
        EXPECT_EQ(card.litresLabel()->x(), volume->x() + qCeil(volume->naturalWidth()) + 6);
        EXPECT_EQ(card.materialLabel()->x(), dimensions->x() + qCeil(dimensions->naturalWidth()) + 12);
        // Side by side is not enough: each widget must also be wide enough for its whole text.
        for (ConfiguratorLineText *text : {volume, card.litresLabel(), dimensions, card.materialLabel()})
            EXPECT_GE(text->width(), qCeil(text->naturalWidth())) << text->objectName().toStdString();
    };
    expectSideBySide("at first");
    // Figures of the same shape move at once; longer ones after the layout pass they ask for.
    setTank(3, 2, 2);
    expectSideBySide("after a figure of the same shape");
    // 544.20 m³ has one digit more than before. That is a new shape, which needs a layout pass, so
    // the events are processed first.
    setTank(12, 8, 4.5);
    QCoreApplication::processEvents();
    expectSideBySide("after longer figures");
    // Too narrow for both: the litres go under the volume, whole.
    card.resize(200, 300);
    // Breaking a row changes the heights above and below it, which can ask for further layout
    // passes; several rounds let them settle.
    for (int pass = 0; pass < 4; ++pass)
        QCoreApplication::processEvents();
    EXPECT_GT(card.litresLabel()->y(), card.volumeLabel()->y());
    // The litres start at the left edge of the volume, as on a new row.
    EXPECT_EQ(card.litresLabel()->x(), card.volumeLabel()->x());
}

namespace figures {

// Counts the layout passes asked of `widget`.
class LayoutRequests : public QObject {
public:
    explicit LayoutRequests(QWidget *widget) { widget->installEventFilter(this); }
    int count = 0;

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::LayoutRequest)
            ++count;
        // False lets the event go on to the widget, so the layout runs as usual and the counter
        // only watches.
        return false;
    }
};

VyrelTextStyle style(qreal pixelSize, int weight)
{
    // Size and weight are what these tests vary; the other fields keep their defaults.
    VyrelTextStyle s;
    s.pixelSize = pixelSize;
    s.weight = weight;
    return s;
}

// Two digits of different widths in `font`, or nothing for a font whose digits are all as wide.
std::optional<std::pair<QChar, QChar>> narrowAndWideDigits(const QFont &font)
{
    const QFontMetricsF metrics(font);
    // Both start at 0 and are replaced only by a digit that is strictly narrower or wider, so
    // among equals the lowest digit stays.
    QChar narrow(u'0');
    QChar wide(u'0');
    for (char16_t digit = u'0'; digit <= u'9'; ++digit) {
        if (metrics.horizontalAdvance(QChar(digit)) < metrics.horizontalAdvance(narrow))
            narrow = QChar(digit);
        if (metrics.horizontalAdvance(QChar(digit)) > metrics.horizontalAdvance(wide))
            wide = QChar(digit);
    }
    // With digits of equal width the two are the same, and a test that needs a narrow and a wide
    // figure has nothing to compare.
    if (metrics.horizontalAdvance(narrow) == metrics.horizontalAdvance(wide))
        return std::nullopt;
    return std::make_pair(narrow, wide);
}

} // namespace figures

// A figure's size hint is the width of the widest figure of its shape: it fits every figure of
// that shape, in each language's notation, at the page's sizes and at twice them, and it is the
// same for all of them, so a new value leaves the layouts as they were.
TEST(ConfiguratorFigureTextTest, HintsFitEveryFigureOfTheirShape)
{
    // Figures of one shape differ only in their digits: separators, spaces and units stand in the
    // same places. A narrow 11.11 and a wide 99.99 must therefore get the same hint.
    const QList<QStringList> shapes{
        {QStringLiteral("10.08 m³"), QStringLiteral("99.99 m³"), QStringLiteral("11.11 m³")},
        {QStringLiteral("10,08 m³"), QStringLiteral("47,36 m³")},
        {QStringLiteral("(10,078 liters)"), QStringLiteral("(88,888 liters)"), QStringLiteral("(11,111 liters)")},
        {QStringLiteral("10.078 Liter"), QStringLiteral("99.417 Liter")},
        {QStringLiteral("2.16 x 2.16 x 2.16 m"), QStringLiteral("9.72 x 4.32 x 1.08 m")},
        {QStringLiteral("1.234.567,89 TRY"), QStringLiteral("8.888.888,88 TRY"), QStringLiteral("1.111.111,11 TRY")},
        {QStringLiteral("12,345.67 USD"), QStringLiteral("90,001.10 USD")},
        {QStringLiteral("2,30 m"), QStringLiteral("9,88 m")},
    };
    // Twice the size stands for larger text: the hints must be worked out from the actual font and
    // not from fixed widths.
    for (const qreal scale : {1.0, 2.0}) {
        for (const auto &[size, weight] : QList<std::pair<int, int>>{{12, 600}, {14, 400}, {16, 700}, {19, 700}, {26, 800}}) {
            const VyrelTextStyle figureStyle = figures::style(size * scale, weight);
            const QFont font = figureStyle.font();
            for (const QStringList &figuresOfAShape : shapes) {
                // One pair of widgets shows all figures of a shape in turn, as on the page, so a
                // hint left over from the figure before would be found as well.
                ConfiguratorLineText line(figureStyle, [] { return QColor(Qt::black); }, Qt::AlignLeft,
                                          ConfiguratorLineText::Overflow::shrink);
                ConfiguratorClampedText wrapped(figureStyle, [] { return QColor(Qt::black); }, 3);
                std::optional<QSize> lineHint;
                std::optional<QSize> wrappedHint;
                for (const QString &figure : figuresOfAShape) {
                    SCOPED_TRACE(QStringLiteral("%1 at %2px").arg(figure).arg(size * scale).toStdString());
                    const qreal natural = QFontMetricsF(font).horizontalAdvance(figure);
                    // The width for a shape is an upper bound: it may be larger than this text
                    // needs but never smaller.
                    EXPECT_GE(figureShapeWidth(font, figure), natural);
                    line.setText(figure);
                    wrapped.setText(figure);
                    EXPECT_GE(line.sizeHint().width(), natural);
                    EXPECT_GE(wrapped.sizeHint().width(), natural);
                    // Given its hint, the text needs one line.
                    EXPECT_EQ(wrapped.heightForWidth(wrapped.sizeHint().width()), wrapped.sizeHint().height());
                    // For the first figure there is no earlier hint, so value_or compares the hint
                    // with itself; each later figure is compared with the one before it, which
                    // makes all of them equal.
                    EXPECT_EQ(line.sizeHint(), lineHint.value_or(line.sizeHint()));
                    EXPECT_EQ(wrapped.sizeHint(), wrappedHint.value_or(wrapped.sizeHint()));
                    lineHint = line.sizeHint();
                    wrappedHint = wrapped.sizeHint();
                }
            }
        }
    }
}

// A figure and its unit are placed from the font's glyph table instead of being shaped whole: they
// measure and draw exactly as the text shaped whole, in both themes' colours, at the page's sizes
// and larger, at whole and fractional positions. A text the table cannot place (here a colon the
// font raises between digits) is shaped whole, with the same result, also when it was shaped before.
TEST(ConfiguratorFigureTextTest, AFigurePlacedFromGlyphsDrawsAsTheTextShapedWhole)
{
    // The flag says whether the text is expected to be placed from glyphs. It is checked too,
    // since a text that quietly took the other way would still draw correctly and the quicker way
    // would go untested.
    const QList<std::pair<QString, bool>> texts{
        {QStringLiteral("10.08"), true},
        {QStringLiteral("1.234.567,89"), true},
        {QStringLiteral("15.12 m³"), true},
        {QStringLiteral("205,976.29 TL"), true},
        // The page's font draws a bracket and an x between figures by their neighbours.
        {QStringLiteral("3 Modules (3.24 m)"), false},
        {QStringLiteral("4.32 x 2.16 x 2.16 m"), false},
        {QStringLiteral("20.155 Litre"), true},
        {QStringLiteral("1\u202F111 117,07 %"), true},
        {QStringLiteral("Yükseklik 7"), true},
        {QStringLiteral("0:45"), false},
    };
    for (const bool dark : {false, true}) {
        const VyrelColorScheme colors = KorvalineVyrelTheme::resolve(dark).colors;
        for (const auto &[size, weight] : QList<std::pair<int, int>>{{11, 400}, {13, 700}, {16, 700}, {26, 800}, {52, 800}}) {
            const QFont font = figures::style(size, weight).font();
            for (const auto &[text, placed] : texts) {
                SCOPED_TRACE(QStringLiteral("%1 at %2px, dark %3").arg(text).arg(size).arg(dark).toStdString());
                EXPECT_EQ(ShapedLine::placedFromGlyphs(text, font), placed);
                ShapedLine line;
                line.set(text, font);
                // The reference: Qt's own static text. Plain text keeps it from being read as rich
                // text, and prepare lays it out in this font so that its size is known before
                // anything is drawn.
                QStaticText whole(text);
                whole.setTextFormat(Qt::PlainText);
                whole.prepare(QTransform(), font);
                EXPECT_EQ(line.width(), whole.size().width());
                // drawStaticText takes the top left corner of the text and ShapedLine the start of
                // its baseline, so the ascent has to be added to put both in the same place.
                const qreal ascent = QFontMetricsF(font).ascent();
                // A text shaped whole is kept for every line showing it, and one of them may be
                // drawn scaled down (a narrow counter's summary): the others still draw as before.
                {
                    ShapedLine scaled;
                    scaled.set(text, font);
                    // The picture is thrown away. Drawing at a scale of 0.8 is done only for what
                    // it might leave behind in a shaped text that other lines share.
                    QImage scratch(64, 32, QImage::Format_ARGB32_Premultiplied);
                    QPainter painter(&scratch);
                    painter.scale(0.8, 0.8);
                    scaled.draw(painter, QPointF(0, ascent));
                }
                for (const QPointF at : {QPointF(4, 3), QPointF(7.37, 2.5)}) {
                    // The margins of 12 and 6 leave room for the largest offset, 7.37 across and
                    // 2.5 down, so neither drawing is cut at the edge.
                    const QSize canvas(qCeil(whole.size().width()) + 12, qCeil(whole.size().height()) + 6);
                    QImage expected(canvas, QImage::Format_ARGB32_Premultiplied);
                    expected.fill(colors.card);
                    // Copied after the fill, so both images start from the same card colour. The
                    // smoothed edges blend with the ground, and another ground would give other
                    // pixels.
                    QImage shown = expected;
                    {
                        QPainter painter(&expected);
                        painter.setRenderHint(QPainter::TextAntialiasing);
                        painter.setPen(colors.foreground);
                        painter.setFont(font);
                        painter.drawStaticText(at, whole);
                    }
                    {
                        QPainter painter(&shown);
                        painter.setRenderHint(QPainter::TextAntialiasing);
                        painter.setPen(colors.foreground);
                        line.draw(painter, at + QPointF(0, ascent));
                    }
                    // The images must match pixel for pixel, at the fractional position too; there
                    // is no tolerance.
                    EXPECT_EQ(shown, expected) << at.x();
                }
            }
        }
    }
    // An empty text has no glyphs to place and is reported as not placed.
    EXPECT_FALSE(ShapedLine::placedFromGlyphs(QString(), figures::style(13, 700).font()));
}

// In a layout: a new figure of the same shape is only repainted; one of another shape, or one
// that needs more lines where it stands, is laid out again; and a wrapped text given a width whose
// height the layout measured for an earlier text is measured again, so it is never cut.
TEST(ConfiguratorFigureTextTest, OnlyANewShapeOrHeightAsksForALayoutPass)
{
    const VyrelTextStyle figureStyle = figures::style(16, 700);
    // The test needs two figures of one shape but of different widths, which only a font with
    // uneven digits can give; otherwise it is skipped.
    const auto digits = figures::narrowAndWideDigits(figureStyle.font());
    if (!digits)
        GTEST_SKIP() << "the font's digits are all as wide";
    // figure('1', 4) gives "1111 m": the count sets the shape and the digit sets the width.
    const auto figure = [&](QChar digit, int count) -> QString { return QString(count, digit) + QStringLiteral(" m"); };
    const auto [narrow, wide] = *digits;

    QWidget host;
    auto *column = new QVBoxLayout(&host);
    column->setContentsMargins(0, 0, 0, 0);
    auto *line = new ConfiguratorLineText(figureStyle, [] { return QColor(Qt::black); }, Qt::AlignLeft,
                                          ConfiguratorLineText::Overflow::shrink);
    auto *wrapped = new ConfiguratorClampedText(figureStyle, [] { return QColor(Qt::black); }, 4);
    column->addWidget(line);
    column->addWidget(wrapped);
    column->addStretch(1);
    // Two words of narrow digits: at `between` they fit one line, two words of wide ones do not.
    const QString narrowWords = figure(narrow, 6) + QLatin1Char(' ') + figure(narrow, 6);
    const QString wideWords = figure(wide, 6) + QLatin1Char(' ') + figure(wide, 6);
    const QFontMetricsF metrics(figureStyle.font());
    // Halfway between the two widths: the narrow words fit on one line there and the wide ones do
    // not. The assertion below makes sure that rounding up has not made room for the wide ones.
    const int between = qCeil((metrics.horizontalAdvance(narrowWords) + metrics.horizontalAdvance(wideWords)) / 2);
    ASSERT_GT(metrics.horizontalAdvance(wideWords), between);
    line->setText(figure(narrow, 4));
    wrapped->setText(narrowWords);
    // First laid out at `between` (the layouts keep the text's height there), then wider.
    host.resize(between, 300);
    host.show();
    QCoreApplication::processEvents();
    ASSERT_EQ(wrapped->height(), wrapped->heightForWidth(between));
    // Three times the width leaves room for either text, so the change of digits below needs no
    // further line. Two rounds of events let the layout settle before anything is counted.
    host.resize(3 * between, 300);
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();

    // Installed only now, so that the passes caused by showing and resizing the window are not
    // counted.
    figures::LayoutRequests requests(&host);
    line->setText(figure(wide, 4));
    // Both texts change to the widest digits with the same number of characters. Their hints
    // already allow for that, and at this width the wrapped text keeps its height, so no layout
    // pass is asked for.
    wrapped->setText(wideWords);
    QCoreApplication::processEvents();
    EXPECT_EQ(requests.count, 0) << "a new figure of the same shape is only repainted";
    EXPECT_EQ(line->text(), figure(wide, 4));

    // Five digits instead of four make a new shape with a larger hint, and this one change must
    // lead to exactly one request.
    line->setText(figure(wide, 5));
    QCoreApplication::processEvents();
    EXPECT_EQ(requests.count, 1) << "a longer figure is laid out again";
    EXPECT_GE(line->width(), qCeil(metrics.horizontalAdvance(figure(wide, 5))));

    // Back at `between`, the wide words need two lines there.
    host.resize(between, 300);
    for (int pass = 0; pass < 4; ++pass)
        QCoreApplication::processEvents();
    // Earlier the layout measured this very width for the narrow words and found one line. If it
    // still used that height, the second line of the wide words would be cut off.
    EXPECT_EQ(wrapped->heightForWidth(wrapped->width()), qCeil(2 * metrics.lineSpacing()));
    EXPECT_EQ(wrapped->height(), wrapped->heightForWidth(wrapped->width()));
}
