/*
 * Saves pictures of the bill of materials and of the configurator's cards as PNG files in the
 * folder named by an environment variable. Each theme takes one pass: the bill at two window
 * sizes, then the cards in dollars, then the cards with a tank that cannot be priced. The settings
 * and the tank are shared by all the pictures, so a pass puts back the currency and the tank size
 * it changed.
 */
#include "features/calculator/widgets/compact_volume_card.h"
#include "features/calculator/widgets/tank_configurator_actions_panel.h"
#include "features/calculator/widgets/tank_configurator_stats_row.h"
#include "tests/features/calculator/ui/bom_page_window.h"
#include "tests/features/calculator/ui/configurator_display_fixture.h"
#include "tests/support/test_support.h"
#include "ui/navigation/app_navigator.h"
#include "ui/navigation/app_page_route.h"
#include "ui/theme/app_font_loader.h"

#include <QDir>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QVBoxLayout>

using namespace features;
using namespace features::calculator;

// The bill of materials (its first lines and its totals) and the configurator's cards, wide and
// narrow, for the README.
TEST_F(ConfiguratorDisplayTest, CaptureBillOfMaterialsAndCards)
{
    const QString dir = qEnvironmentVariable("KORVALINE_SCREENSHOT_DIR");
    ASSERT_FALSE(dir.isEmpty());
    AppFontLoader::ensureLoaded();
    settings().setIsManager(true);
    controller().setIsOfficial(true);
    for (bool dark : {false, true}) {
        VyrelThemeScope::instance().setTheme(KorvalineVyrelTheme::resolve(dark));
        const QString theme = dark ? QStringLiteral("dark") : QStringLiteral("light");
        for (QSize size : {QSize(1280, 720), QSize(500, 800)}) {
            PageWindow window(size);
            // The condition never holds, so this is a fixed pause that lets the page settle before
            // it is grabbed.
            testsupport::waitUntil([] { return false; }, 400);
            window.navigator->grab().save(QDir(dir).filePath(
                QStringLiteral("bom-%1x%2-%3.png").arg(size.width()).arg(size.height()).arg(theme)));
            // The end of the list, with the totals.
            auto *scroll = window.page->findChild<QScrollArea *>(QStringLiteral("bomScroll"));
            // The scroll bar's maximum depends on the laid-out content, which is why this follows
            // the first pause.
            scroll->verticalScrollBar()->setValue(scroll->verticalScrollBar()->maximum());
            testsupport::waitUntil([] { return false; }, 400);
            window.navigator->grab().save(QDir(dir).filePath(
                QStringLiteral("bom-totals-%1x%2-%3.png").arg(size.width()).arg(size.height()).arg(theme)));
        }
        settings().setDisplayCurrency(QStringLiteral("USD"));
        const auto captureCards = [&](const QString &name, QSize size) {
            // The route's builder below returns this very widget, not a new one, so each call of
            // the lambda makes its own page for its own navigator.
            auto *page = new QWidget;
            auto *column = new QVBoxLayout(page);
            column->setContentsMargins(16, 16, 16, 16);
            column->setSpacing(16);
            // The 500 pixel wide picture leaves the stats row out; the 1280 pixel one has it.
            if (size.width() >= 800)
                column->addWidget(new TankConfiguratorStatsRow(true));
            column->addWidget(new CompactVolumeCard(true));
            auto *actions = new TankConfiguratorActionsPanel(std::nullopt);
            actions->setMaximumWidth(420);
            column->addWidget(actions, 0, Qt::AlignRight);
            // The stretch takes up the spare height, so the cards keep their own heights at the
            // top.
            column->addStretch(1);
            auto navigator = std::make_unique<AppNavigator>();
            navigator->resize(size);
            navigator->push(new AppPageRoute([page] { return page; }), false);
            navigator->show();
            (void)QTest::qWaitForWindowExposed(navigator.get());
            testsupport::waitUntil([] { return false; }, 400);
            navigator->grab().save(QDir(dir).filePath(
                QStringLiteral("%1-%2x%3-%4.png").arg(name).arg(size.width()).arg(size.height()).arg(theme)));
        };
        captureCards(QStringLiteral("configurator-cards"), QSize(1280, 720));
        captureCards(QStringLiteral("configurator-cards"), QSize(500, 800));
        // A tank too tall for its footprint: the warning in place of the prices.
        setTank(0.5, 3, 4);
        captureCards(QStringLiteral("configurator-cards-warning"), QSize(1280, 720));
        // Without this the dark pass would begin with the tank that shows the warning.
        setTank(2, 2, 2);
        settings().setDisplayCurrency(QStringLiteral("TL"));
    }
}
