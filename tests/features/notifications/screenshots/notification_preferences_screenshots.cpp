#include "tests/features/notifications/ui/notification_preferences_page_fixture.h"
#include "ui/theme/app_font_loader.h"

#include <QDir>

namespace accounts {
namespace {

using Key = NotificationPreferenceKey;

// The notification preferences page with an edit waiting to be saved, for the documentation's
// screenshots.
TEST_F(NotificationPreferencesPageTest, Capture)
{
    const QString dir = qEnvironmentVariable("KORVALINE_SCREENSHOT_DIR");
    ASSERT_FALSE(dir.isEmpty());
    AppFontLoader::ensureLoaded();
    succeed(store->doc(preferencesPath(founder)).set({{"orderRevisions", false}}));
    signInHere(QStringLiteral("owner@firm.test"));
    for (bool dark : {false, true}) {
        VyrelThemeScope::instance().setTheme(KorvalineVyrelTheme::resolve(dark));
        open();
        NotificationPreferencesPage *page = loaded();
        ASSERT_NE(page, nullptr);
        // An edit waiting to be saved, so the save button shows enabled.
        click(*page, Key::productionStages);
        page->switchRow(Key::productionStages)->switchControl()->clearFocus();
        // The route's slide and the switches' springs settle first.
        testsupport::waitUntil([] { return false; }, 500);
        window->navigator->grab().save(
            QDir(dir).filePath(QStringLiteral("notification-preferences-") + (dark ? QStringLiteral("dark") : QStringLiteral("light")) + QStringLiteral(".png")));
    }
}

} // namespace
} // namespace accounts
