/*
 * Checks the bill of materials from the text of one row up to the whole page in a window. The
 * formatting tests feed made-up items straight to the row formatters; the page tests compare the
 * table with what the controller's calculator service returns for the same tank and exchange rate.
 * The last test resizes the window to see when the table scrolls sideways.
 */
#include "tests/features/calculator/ui/bom_page_window.h"
#include "tests/features/calculator/ui/configurator_display_fixture.h"

#include "core/utils/currency_formatter.h"
#include "features/calculator/pages/bom_and_cost_page.h"
#include "features/calculator/utils/bom_row_format.h"
#include "features/calculator/utils/total_sheet_weight_display.h"
#include "tests/support/test_support.h"
#include "ui/theme/app_ui_color_constants.h"

#include <QScrollArea>
#include <QScrollBar>

using namespace features;

using namespace features::calculator;

namespace {

// The name is fixed, as no test here looks at it; only the figures vary.
BomItem item(double thickness, double quantity, double weight, double unitPrice, double total)
{
    return BomItem{QStringLiteral("Tavan Sacı"), thickness, quantity, weight, unitPrice, total};
}

} // namespace

TEST(BomRowFormatTest, WeightDropsWholeDecimalsAndUsesADecimalComma)
{
    // Whole kilograms lose their decimals, so 12 gives "12 kg" and 12.5 gives "12,50 kg". 0.004 is
    // above zero and therefore no dash, but it rounds to 0,00 and shows as "0 kg". Zero and
    // negative weights give the dash, and thousands are not grouped.
    const std::pair<double, const char *> cases[] = {
        {12.5, "12,50 kg"}, {12, "12 kg"},  {1234.75, "1234,75 kg"}, {0.004, "0 kg"},
        {0, "-"},           {-3, "-"},      {100.05, "100,05 kg"},
    };
    for (const auto &[kg, text] : cases)
        EXPECT_EQ(formatBomRowWeight(kg), QString::fromUtf8(text)) << kg;
}

TEST_F(ConfiguratorDisplayTest, RowTextsShowADashForMissingFiguresAndTurkishPricesInEveryLanguage)
{
    const BomRowDisplay steel = formatBomRowDisplay(item(1.5, 2, 12.5, 123456.789, 1234.5));
    EXPECT_EQ(steel.thickness, QStringLiteral("1,5 mm"));
    EXPECT_EQ(steel.weight, QStringLiteral("12,50 kg"));
    EXPECT_EQ(steel.unitPrice, QStringLiteral("123.456,79 TL"));
    EXPECT_EQ(steel.total, QStringLiteral("1.234,50 TL"));
    EXPECT_EQ(steel.quantity, QStringLiteral("2"));

    // A line without sheet metal: each zero figure turns into a dash instead of "0 mm" or "0,00
    // TL".
    const BomRowDisplay labour = formatBomRowDisplay(item(0, 1, 0, 0, 0));
    EXPECT_EQ(labour.thickness, QStringLiteral("-"));
    EXPECT_EQ(labour.weight, QStringLiteral("-"));
    EXPECT_EQ(labour.unitPrice, QStringLiteral("-"));
    EXPECT_EQ(labour.total, QStringLiteral("-"));

    // German is only a sample of another language; the lira price must read the same as before the
    // change.
    settings().setLocale(QStringLiteral("de"));
    EXPECT_EQ(formatBomRowDisplay(item(3, 1, 1, 123456.789, 1)).unitPrice, QStringLiteral("123.456,79 TL"));
}

TEST_F(ConfiguratorDisplayTest, RowsStripeOddIndicesInBothThemes)
{
    for (bool dark : {false, true}) {
        VyrelThemeScope::instance().setTheme(KorvalineVyrelTheme::resolve(dark));
        EXPECT_EQ(bomRowBackground(0), AppUiColorConstants::bomCardBackground(dark));
        EXPECT_EQ(bomRowBackground(1), AppUiColorConstants::bomStripe(dark));
        EXPECT_EQ(bomRowBackground(2), AppUiColorConstants::bomCardBackground(dark));
    }
    // The two stripe colours are pinned as numbers, since the loop compares the row with the same
    // constants it is painted from.
    EXPECT_EQ(AppUiColorConstants::bomStripe(false), QColor(0xEA, 0xED, 0xF3));
    EXPECT_EQ(AppUiColorConstants::bomStripe(true), QColor(0x32, 0x33, 0x38));
}

TEST_F(ConfiguratorDisplayTest, ManagerSeesEveryEngineLineAndTheTotals)
{
    // The right is set before the page is built, because a page built for staff has no table to
    // look at.
    settings().setIsManager(true);
    controller().setIsOfficial(true);
    BomAndCostPage page;
    ASSERT_FALSE(page.isRefused());
    const BomCalculatorService service = controller().calculatorService();
    // One rate serves both the items and the total, so the expected figures belong together.
    const double usdRate = controller().usdRate();
    const QList<BomItem> expected = service.getBomItems(usdRate);
    EXPECT_EQ(expected.size(), 34); // every line the engine knows, zero quantities included
    EXPECT_EQ(page.table()->items(), expected);
    EXPECT_EQ(page.table()->rows().size(), expected.size());
    EXPECT_EQ(page.table()->totalCostText(), CurrencyFormatter::format(service.totalCostTl(usdRate)) + QStringLiteral(" TL"));
    EXPECT_EQ(page.table()->sheetWeightText(),
              tr("bom_sheet_weight") + QStringLiteral(": ")
                  + TotalSheetWeightDisplay::format(QStringLiteral("en"), service.totalSheetWeightKg())
                  + QStringLiteral(" kg"));
    // The rows follow one another without overlapping, the first on the card's ground.
    for (int i = 1; i < expected.size(); ++i)
        EXPECT_GT(page.table()->rowRect(i).top(), page.table()->rowRect(i - 1).bottom());
}

TEST_F(ConfiguratorDisplayTest, NarrowWindowScrollsTheTableSideways)
{
    settings().setIsManager(true);
    {
        // Scoped so that this window is gone before the narrow one is built: each registers its
        // navigator with the navigation service and clears the registration when destroyed.
        PageWindow wide(QSize(1280, 720));
        auto *sideways = wide.page->findChild<QScrollArea *>(QStringLiteral("bomSidewaysScroll"));
        ASSERT_NE(sideways, nullptr);
        // A scroll range of zero means the whole table fits into the wide window.
        EXPECT_EQ(sideways->horizontalScrollBar()->maximum(), 0);
        EXPECT_GE(wide.page->table()->width(), BomTable::kMinimumWidth);
    }
    PageWindow narrow(QSize(500, 800));
    auto *sideways = narrow.page->findChild<QScrollArea *>(QStringLiteral("bomSidewaysScroll"));
    ASSERT_NE(sideways, nullptr);
    // The range appears only after the layout has run, hence the wait.
    ASSERT_TRUE(testsupport::waitUntil([&] { return sideways->horizontalScrollBar()->maximum() > 0; }));
    // The table stops shrinking at its minimum width, and the scroll area takes up the difference.
    EXPECT_EQ(narrow.page->table()->width(), BomTable::kMinimumWidth);
}
