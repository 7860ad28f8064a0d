/*
 * Drives a real shell page with mouse clicks, resizes and settings changes, then checks the
 * selected tab, the navigation surface and the painted pixels. A test first calls connected() or
 * localOnly(), then show(), which signs the user in and waits for the first frame. The page and
 * the tests share the AppShellController, AppSettings and VyrelThemeScope singletons, so their
 * state outlives a page. Two numberings meet here: item() and the pager count display positions,
 * while selectedTab() and an entry's tab hold a tab's own number.
 */
#include "core/localization/label_translation.h"
#include "core/stores/app_settings.h"
#include "features/shell/pages/app_shell_page.h"
#include "features/shell/widgets/dashboard_nav_item.h"
#include "features/shell/widgets/dashboard_shell.h"
#include "tests/features/shell/shell_fixture.h"
#include "tests/support/test_support.h"
#include "ui/glass/app_glass_overlay_host.h"
#include "ui/theme/korvaline_vyrel_theme.h"
#include "ui/theme/vyrel_theme_scope.h"

#include <QTest>

using namespace features;
using namespace features::shell;

class ShellWidgetTest : public ShellFixture {
protected:
    void TearDown() override
    {
        // The theme lives in process-wide singletons, so a dark theme set by one test would
        // otherwise carry over into the next.
        AppSettings::instance().setThemeMode(AppSettings::ThemeMode::Light);
        VyrelThemeScope::instance().setTheme(KorvalineVyrelTheme::resolve(false));
        ShellFixture::TearDown();
    }

    // A shell for `who` in a window of `size`, past its first frame.
    std::unique_ptr<AppShellPage> show(std::optional<AppUser> who, QSize size)
    {
        signIn(who);
        // The first frame opens the user's default tab, right after this work.
        bool firstFrame = false;
        // The hook is static, so it is set before the page exists; set later, it could miss the
        // frame it waits for.
        AppShellPage::setAfterFirstFrame([&firstFrame] { firstFrame = true; });
        auto page = std::make_unique<AppShellPage>();
        page->resize(size);
        page->show();
        // EXPECT rather than ASSERT, because ASSERT cannot be used in a function that returns a
        // value; after a timeout the page is still returned.
        EXPECT_TRUE(testsupport::waitUntil([&] { return firstFrame; }));
        // The hook refers to the local firstFrame, so it must be cleared before this function
        // returns; a later page would otherwise write to a dead variable.
        AppShellPage::setAfterFirstFrame(nullptr);
        return page;
    }

    // navIndex is the position on screen, not the tab number. The result is null when the shell
    // has no item at that position.
    static DashboardNavItem *item(AppShellPage &page, int navIndex)
    {
        return page.dashboard()->findChild<DashboardNavItem *>(
            QStringLiteral("navItem_%1").arg(navIndex));
    }
};

TEST_F(ShellWidgetTest, EverySurfaceSelectsTabs)
{
    connected();
    struct Row { QSize size; DashboardShell::Surface surface; };
    for (const Row &r : {Row{{1280, 720}, DashboardShell::Surface::sidebar},
                         Row{{800, 500}, DashboardShell::Surface::rail},
                         Row{{500, 800}, DashboardShell::Surface::bottomBar}}) {
        // The previous row left tab 4 selected in the shared controller. The reset makes the check
        // for tab 1 test the start of this row's shell.
        AppShellController::resetForTesting();
        auto page = show(user().withIsManager(true), r.size);
        ASSERT_EQ(page->dashboard()->surface(), r.surface) << r.size.width();
        EXPECT_EQ(AppShellController::instance().selectedTab(), 1);
        // Display order: orders, offers, configurator, reporting, settings.
        DashboardNavItem *offers = item(*page, 1);
        ASSERT_NE(offers, nullptr);
        QTest::mouseClick(offers, Qt::LeftButton);
        EXPECT_EQ(AppShellController::instance().selectedTab(), 0) << r.size.width();
        // The pager follows display order: clicking position 1 selects tab 0 but moves the pager
        // to index 1.
        EXPECT_EQ(page->pager()->currentIndex(), 1);
        EXPECT_TRUE(item(*page, 1)->isSelectedItem());
        QTest::mouseClick(item(*page, 4), Qt::LeftButton);
        EXPECT_EQ(AppShellController::instance().selectedTab(), 4);
    }
}

TEST_F(ShellWidgetTest, CrossingTheSidebarWidthSwitchesTheSurfaceAndShowsTheChrome)
{
    connected();
    auto page = show(user().withIsManager(true), {500, 800});
    ASSERT_EQ(page->dashboard()->surface(), DashboardShell::Surface::bottomBar);
    // The chrome is hidden fully, down to visibility 0, so that the checks after each resize prove
    // that the resize brought it back.
    AppShellController::instance().hideChrome();
    ASSERT_TRUE(testsupport::waitUntil([&] {
        return page->dashboard()->bottomHost()->visibility() == 0;
    }));
    const auto horizontal = page->pager()->axis();

    page->resize(1100, 800);
    EXPECT_EQ(page->dashboard()->surface(), DashboardShell::Surface::sidebar);
    ASSERT_TRUE(testsupport::waitUntil([] { return AppShellController::instance().chromeVisible(); }));
    EXPECT_FALSE(AppShellController::instance().animate());
    // From the bottom bar to a side navigation the slide axis changes: a fresh pager.
    EXPECT_NE(page->pager()->axis(), horizontal);
    // The selection survives the new pager: tab 1, orders, is at display position 0.
    EXPECT_EQ(page->pager()->currentIndex(), 0);

    page->resize(500, 800);
    EXPECT_EQ(page->dashboard()->surface(), DashboardShell::Surface::bottomBar);
    EXPECT_EQ(page->dashboard()->bottomHost()->visibility(), 1);
}

TEST_F(ShellWidgetTest, AUserWithoutRightsSeesOnlySettings)
{
    connected();
    auto page = show(user(), {1280, 720});
    ASSERT_EQ(page->entries().size(), 1);
    // The only entry is at position 0 but keeps its tab number, 4.
    EXPECT_EQ(page->entries().first().tab, 4);
    EXPECT_EQ(page->dashboard()->navigation()->items().size(), 1);
    // Orders was selected at start; the shell moved on to the only tab the user has.
    EXPECT_EQ(AppShellController::instance().selectedTab(), 4);
}

TEST_F(ShellWidgetTest, GuestAndSignedOutStates)
{
    localOnly();
    auto guest = show(std::nullopt, {800, 600});
    ASSERT_EQ(guest->entries().size(), 1);
    EXPECT_EQ(guest->entries().first().tab, 2);
    EXPECT_EQ(AppShellController::instance().selectedTab(), 2);

    connected();
    // The same missing user that gave a guest shell after localOnly() gives a waiting page after
    // connected().
    auto signedOut = show(std::nullopt, {800, 600});
    ASSERT_NE(signedOut->waitingPage(), nullptr);
    EXPECT_TRUE(signedOut->waitingPage()->isVisible());
}

TEST_F(ShellWidgetTest, TheDarkThemeRepaintsWithoutARestart)
{
    connected();
    auto page = show(user().withIsManager(true), {1280, 720});
    // grab() paints the widget at the moment of the call, so a pixel read directly after a
    // settings change needs no wait.
    auto pixel = [&] { return page->grab().toImage().pixelColor(900, 700).rgb(); };
    // A spot of the sidebar below its items: glass over the page colour.
    auto navigationPixel = [&] { return page->grab().toImage().pixelColor(100, 700).rgb(); };
    EXPECT_EQ(pixel(), QColor::fromRgba(0xFFF0F2F5).rgb());
    // The sidebar's blended colour is only compared with its earlier self, while the page colour
    // has an exact expected value.
    const QRgb lightNavigation = navigationPixel();
    // The user picks the dark theme in the settings; the open shell follows at once.
    AppSettings::instance().setThemeMode(AppSettings::ThemeMode::Dark);
    EXPECT_TRUE(VyrelThemeScope::isDark());
    EXPECT_NE(navigationPixel(), lightNavigation);
    EXPECT_EQ(pixel(), QColor::fromRgba(0xFF121218).rgb());

    // A new language relabels the same navigation items in place.
    DashboardNavItem *first = item(*page, 0);
    ASSERT_NE(first, nullptr);
    const QString key = page->entries().first().destination.labelKey;
    for (const QString language : {QStringLiteral("en"), QStringLiteral("tr")}) {
        AppSettings::instance().setLocale(language);
        // The same pointer proves the item was relabelled, not rebuilt. Of the two languages at
        // least one differs from the language at the start, so a real change is tested.
        EXPECT_EQ(item(*page, 0), first);
        EXPECT_EQ(first->accessibleName(), LabelTranslation::translate(key, language));
    }
}
