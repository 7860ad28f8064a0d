#include "tests/features/calculator/ui/bom_page_window.h"
#include "tests/features/calculator/ui/configurator_display_fixture.h"

#include "core/utils/currency_formatter.h"
#include "core/utils/locale_number_helper.h"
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

BomItem item(double thickness, double quantity, double weight, double unitPrice, double total)
{
    return BomItem{QStringLiteral("Tavan Sacı"), thickness, quantity, weight, unitPrice, total};
}

} // namespace

// The table writes its figures like the rest of the screen: in the language's notation.
TEST_F(ConfiguratorDisplayTest, RowFiguresFollowTheLanguageAndShowADashForMissingOnes)
{
    const struct {
        const char *language;
        const char *thickness;
        const char *weight;
        const char *wholeWeight;
        const char *heavyWeight;
        const char *unitPrice;
        const char *total;
    } cases[] = {
        {"en", "1.5 mm", "12.50 kg", "12 kg", "1,234.75 kg", "123,456.79 TL", "1,234.50 TL"},
        {"tr", "1,5 mm", "12,50 kg", "12 kg", "1.234,75 kg", "123.456,79 TL", "1.234,50 TL"},
        {"de", "1,5 mm", "12,50 kg", "12 kg", "1.234,75 kg", "123.456,79 TL", "1.234,50 TL"},
    };
    for (const auto &c : cases) {
        settings().setLocale(QString::fromLatin1(c.language));
        const BomRowDisplay steel = formatBomRowDisplay(item(1.5, 2, 12.5, 123456.789, 1234.5));
        EXPECT_EQ(steel.thickness, QString::fromUtf8(c.thickness)) << c.language;
        EXPECT_EQ(steel.weight, QString::fromUtf8(c.weight)) << c.language;
        EXPECT_EQ(steel.unitPrice, QString::fromUtf8(c.unitPrice)) << c.language;
        EXPECT_EQ(steel.total, QString::fromUtf8(c.total)) << c.language;
        EXPECT_EQ(steel.quantity, QStringLiteral("2"));
        EXPECT_EQ(formatBomRowWeight(12), QString::fromUtf8(c.wholeWeight)) << c.language;
        EXPECT_EQ(formatBomRowWeight(1234.75), QString::fromUtf8(c.heavyWeight)) << c.language;
        EXPECT_EQ(formatBomRowWeight(0.004), QStringLiteral("0 kg")) << c.language;
        for (const double none : {0.0, -3.0})
            EXPECT_EQ(formatBomRowWeight(none), QStringLiteral("-"));
    }
    const BomRowDisplay labour = formatBomRowDisplay(item(0, 1, 0, 0, 0));
    EXPECT_EQ(labour.thickness, QStringLiteral("-"));
    EXPECT_EQ(labour.weight, QStringLiteral("-"));
    EXPECT_EQ(labour.unitPrice, QStringLiteral("-"));
    EXPECT_EQ(labour.total, QStringLiteral("-"));
}

TEST_F(ConfiguratorDisplayTest, RowsStripeOddIndicesInBothThemes)
{
    for (bool dark : {false, true}) {
        VyrelThemeScope::instance().setTheme(KorvalineVyrelTheme::resolve(dark));
        EXPECT_EQ(bomRowBackground(0), AppUiColorConstants::bomCardBackground(dark));
        EXPECT_EQ(bomRowBackground(1), AppUiColorConstants::bomStripe(dark));
        EXPECT_EQ(bomRowBackground(2), AppUiColorConstants::bomCardBackground(dark));
    }
    EXPECT_EQ(AppUiColorConstants::bomStripe(false), QColor(0xEA, 0xED, 0xF3));
    EXPECT_EQ(AppUiColorConstants::bomStripe(true), QColor(0x32, 0x33, 0x38));
}

TEST_F(ConfiguratorDisplayTest, ManagerSeesEveryEngineLineAndTheTotals)
{
    settings().setIsManager(true);
    controller().setIsOfficial(true);
    BomAndCostPage page;
    ASSERT_FALSE(page.isRefused());
    const BomCalculatorService service = controller().calculatorService();
    const double usdRate = controller().usdRate();
    const QList<BomItem> expected = service.getBomItems(usdRate);
    EXPECT_EQ(expected.size(), 34); // every line the engine knows, zero quantities included
    EXPECT_EQ(page.table()->items(), expected);
    EXPECT_EQ(page.table()->rows().size(), expected.size());
    EXPECT_EQ(page.table()->totalCostText(),
              LocaleNumberHelper::format(QStringLiteral("en"), service.totalCostTl(usdRate), 2) + QStringLiteral(" TL"));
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
        PageWindow wide(QSize(1280, 720));
        auto *sideways = wide.page->findChild<QScrollArea *>(QStringLiteral("bomSidewaysScroll"));
        ASSERT_NE(sideways, nullptr);
        EXPECT_EQ(sideways->horizontalScrollBar()->maximum(), 0);
        EXPECT_GE(wide.page->table()->width(), BomTable::kMinimumWidth);
    }
    PageWindow narrow(QSize(500, 800));
    auto *sideways = narrow.page->findChild<QScrollArea *>(QStringLiteral("bomSidewaysScroll"));
    ASSERT_NE(sideways, nullptr);
    ASSERT_TRUE(testsupport::waitUntil([&] { return sideways->horizontalScrollBar()->maximum() > 0; }));
    EXPECT_EQ(narrow.page->table()->width(), BomTable::kMinimumWidth);
}
