/*
 * Captures the thickness rules page, its volume ladder sheet and its inventory sheet in the light
 * and the dark theme. It runs on the fixture of the page's own tests and grabs the navigator, so
 * an open sheet is in the picture too. The ladder sheet must be closed before the inventory sheet
 * is opened from the same page.
 */
#include "common/widgets/app_secondary_button.h"
#include "features/parameters/models/thickness_rules_editor_model.h"
#include "features/parameters/widgets/inventory_edit_sheet.h"
#include "features/parameters/widgets/volume_thickness_editor_sheet.h"
#include "tests/features/parameters/ui/thickness_rules_page_fixture.h"
#include "ui/theme/app_font_loader.h"

#include <QDir>

namespace accounts {
namespace {

// The thickness rules page and its two sheets, for the documentation's screenshots.
TEST_F(ThicknessRulesPageTest, Capture)
{
    const QString dir = qEnvironmentVariable("KORVALINE_SCREENSHOT_DIR");
    ASSERT_FALSE(dir.isEmpty());
    AppFontLoader::ensureLoaded();
    signInHere(QStringLiteral("manager@firm.test"));
    // The condition stays false on purpose: the wait then lasts its full 500 and lets the display
    // come to rest before a grab.
    const auto settle = [] { testsupport::waitUntil([] { return false; }, 500); };
    for (const bool dark : {false, true}) {
        VyrelThemeScope::instance().setTheme(KorvalineVyrelTheme::resolve(dark));
        const QString suffix = dark ? QStringLiteral("-dark") : QStringLiteral("-light");
        ParametersThicknessRulesPage *page = openPage(QSize(720, 1500));
        ASSERT_NE(page, nullptr);
        page->model()->setSelectedK(2);
        settle();
        window->navigator->grab().save(QDir(dir).filePath(QStringLiteral("thickness-rules-page") + suffix + QStringLiteral(".png")));

        cell(page, QStringLiteral("baseLow"))->tap();
        auto *ladder = waitForSheet<VolumeThicknessEditorSheet>();
        ASSERT_NE(ladder, nullptr);
        ladder->addMiddleTier();
        settle();
        window->navigator->grab().save(QDir(dir).filePath(QStringLiteral("thickness-rules-ladder-sheet") + suffix + QStringLiteral(".png")));
        ladder->cancelButton()->click();
        // The click only starts the closing, so the test waits until the sheet can no longer be
        // found; the next picture would otherwise risk showing both.
        testsupport::waitUntil([&] { return window->find<VolumeThicknessEditorSheet>() == nullptr; });

        // The editor call returns a task, which is started detached so that the test can go on and
        // capture the sheet it opens.
        DetachedTask::start(page->openInventoryEditor(1.5));
        waitForSheet<InventoryEditSheet>();
        settle();
        window->navigator->grab().save(QDir(dir).filePath(QStringLiteral("thickness-rules-inventory-sheet") + suffix + QStringLiteral(".png")));
        window.reset();
    }
}

} // namespace
} // namespace accounts
