/*
 * Opens the record access sheet in two window sizes under both themes and saves two pictures per
 * combination: the sheet as it opens and the user picker reached through its add button. Each
 * round builds its own window and closes the sheet again before the next round replaces that
 * window.
 */
#include "common/widgets/app_loading_primary_button.h"
#include "common/widgets/app_secondary_button.h"
#include "features/offers/pages/record_access/record_access_manage_body.h"
#include "features/offers/pages/record_access/record_access_user_picker_body.h"
#include "tests/features/offers/ui/record_access_sheet_fixture.h"
#include "ui/theme/app_font_loader.h"
#include "ui/theme/korvaline_vyrel_theme.h"
#include "ui/theme/vyrel_theme_scope.h"

#include <QDir>

namespace offers {
namespace {

using testsupport::waitUntil;

// The access sheet and its user picker, wide and narrow, for the README.
TEST_F(RecordAccessSheetTest, Capture)
{
    const QString dir = qEnvironmentVariable("KORVALINE_SCREENSHOT_DIR");
    ASSERT_FALSE(dir.isEmpty());
    AppFontLoader::ensureLoaded();
    // The condition never holds, so this waits out its limit of 600 and lets a transition finish
    // before the grab.
    auto settle = [] { waitUntil([] { return false; }, 600); };
    for (bool dark : {false, true}) {
        VyrelThemeScope::instance().setTheme(KorvalineVyrelTheme::resolve(dark));
        const QString theme = dark ? QStringLiteral("dark") : QStringLiteral("light");
        for (QSize size : {QSize(1280, 720), QSize(500, 800)}) {
            const QString suffix = QStringLiteral("-%1x%2-").arg(size.width()).arg(size.height()) + theme;
            window_ = std::make_unique<NavigatorWindow>(new QLabel, size);
            RecordAccessSheet *sheet = open(config());
            ASSERT_TRUE(sheet);
            settle();
            window_->navigator->grab().save(QDir(dir).filePath(QStringLiteral("record-access-sheet") + suffix + QStringLiteral(".png")));
            sheet->manageBody()->addButton()->click();
            settle();
            window_->navigator->grab().save(QDir(dir).filePath(QStringLiteral("record-access-picker") + suffix + QStringLiteral(".png")));
            // Cancelling goes from the inside out: first the picker, then the sheet itself, whose
            // end shows in closed_.
            sheet->pickerBody()->cancelButton()->click();
            sheet->manageBody()->cancelButton()->click();
            ASSERT_TRUE(waitUntil([&] { return closed_.isFinished(); }));
        }
    }
    // The theme is shared state, so the light one is put back after the dark round.
    VyrelThemeScope::instance().setTheme(KorvalineVyrelTheme::resolve(false));
}

} // namespace
} // namespace offers
