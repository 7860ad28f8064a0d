#include "core/utils/installation_settings.h"
#include "common/selection/app_switch.h"
#include "common/selection/app_switch_row.h"
#include "common/selection/legal_document_links.h"
#include "core/services/app_version_service.h"
#include "core/stores/app_settings.h"
#include "features/settings/pages/about_page.h"
#include "features/settings/pages/accessibility_page.h"
#include "features/settings/widgets/settings_auto_hide_chrome_card.h"
#include "tests/core/support/manual_clock.h"
#include "tests/features/settings/settings_ui_fixture.h"
#include "ui/shell/app_shell_controller.h"

#include <QCoreApplication>
#include <QDateTime>

using namespace settings_tests;

// A beta version (starting with "0") is marked, a release is not; the build number follows.
TEST(AboutPageControllerTest, VersionLineMarksBetaVersions)
{
    // The line is translated text, so the language is fixed for the comparison and set to Turkish
    // again at the end, as it is shared with the other tests.
    LabelTranslation::setCurrentLanguage(QStringLiteral("en"));
    // The year is the third value handed in but takes no part in this line; it must not appear in
    // the result.
    EXPECT_EQ(AboutPageController::versionLine({QStringLiteral("0.9.1"), QStringLiteral("12"), 2026}),
              QStringLiteral("Version 0.9.1 BETA · Build 12"));
    EXPECT_EQ(AboutPageController::versionLine({QStringLiteral("1.0.0"), QStringLiteral("7"), 2026}),
              QStringLiteral("Version 1.0.0 · Build 7"));
    LabelTranslation::setCurrentLanguage(QStringLiteral("tr"));
}

class AboutPageTest : public SettingsUiFixture {
protected:
    void SetUp() override
    {
        SettingsUiFixture::SetUp();
        savedVersion = QCoreApplication::applicationVersion();
        // The build number comes after the plus sign, and only this string carries it: the
        // override below holds 0.9.1 without a build, while the page is expected to show build 12.
        QCoreApplication::setApplicationVersion(QStringLiteral("0.9.1+12"));
        AppVersionService::setVersionForTesting(QStringLiteral("0.9.1"));
        AppClock::setInstanceForTesting(clock);
    }
    void TearDown() override
    {
        // The page's sources are restored in the reverse order of SetUp, and the base fixture goes
        // last because it was set up first.
        AppClock::setInstanceForTesting(nullptr);
        AppVersionService::setVersionForTesting(std::nullopt);
        QCoreApplication::setApplicationVersion(savedVersion);
        SettingsUiFixture::TearDown();
    }

    // Shows the host, pushes a new page and returns it once it has finished loading, so labels can
    // be read straight away. Each call builds its own page, which is what lets a test see values
    // being read again.
    AboutPage *openAbout()
    {
        showHost();
        window->navigator->push(new AppPageRoute([] { return new AboutPage; }), false);
        AboutPage *page = window->find<AboutPage>();
        EXPECT_TRUE(testsupport::waitUntil([page] { return !page->isLoading(); }));
        return page;
    }

    QString savedVersion;
    std::shared_ptr<ManualClock> clock = std::make_shared<ManualClock>();
};

// The page shows the running version and build and the device's current year, read again on
// every opening.
TEST_F(AboutPageTest, ShowsVersionBuildAndTheCurrentYear)
{
    // The clock counts microseconds and Qt wants milliseconds, hence the division. The date is
    // taken in local time, as the year is meant to be the device's.
    const int year = QDateTime::fromMSecsSinceEpoch(clock->nowMicroseconds() / 1000).date().year();
    AboutPage *page = openAbout();
    EXPECT_EQ(page->versionLabel()->text(), QStringLiteral("Version 0.9.1 BETA · Build 12"));
    EXPECT_TRUE(page->copyrightLabel()->text().startsWith(QStringLiteral("© %1 ").arg(year)));

    // 366 days and not 365: counted from 1 January of a leap year, 365 days would end on 31
    // December of the same year and the label would not change.
    clock->advance(std::chrono::hours(24 * 366));
    page = openAbout();
    EXPECT_TRUE(page->copyrightLabel()->text().startsWith(QStringLiteral("© %1 ").arg(year + 1)));
}

// An installation without a support address or legal pages (the tests' own) shows neither an
// empty address to copy nor a heading over nothing.
TEST_F(AboutPageTest, WhatTheInstallationDoesNotSetIsLeftOut)
{
    // Both conditions are asserted first, since with an address or a link configured the missing
    // sections below would prove nothing.
    ASSERT_TRUE(core::InstallationSettings::current().supportContactEmail.isEmpty());
    ASSERT_TRUE(LegalDocumentLinks(LegalDocumentLinks::Layout::stacked).links().isEmpty());
    AboutPage *page = openAbout();
    EXPECT_EQ(page->findChild<QWidget *>(QStringLiteral("aboutContactSection")), nullptr);
    EXPECT_EQ(page->findChild<QWidget *>(QStringLiteral("aboutContactEmailField")), nullptr);
    EXPECT_EQ(page->findChild<QWidget *>(QStringLiteral("aboutLegalSection")), nullptr);
    // Shows that the page was really built, so the null results above mean left-out parts and not
    // an empty page.
    EXPECT_NE(page->copyrightLabel(), nullptr);
}

class AccessibilityPageTest : public SettingsUiFixture {
protected:
    // The test flips a shared setting and hides the shell's bars; both are reset here so that a
    // failed expectation cannot leave them changed for later tests.
    void TearDown() override
    {
        AppSettings::instance().setAutoHideChromeOnScroll(true);
        AppShellController::resetForTesting();
        SettingsUiFixture::TearDown();
    }
};

// Turning auto-hide off brings bars hidden by an earlier scroll back at once; turning it on
// leaves them until the next scroll.
TEST_F(AccessibilityPageTest, TurningAutoHideOffShowsTheBars)
{
    AppSettings::instance().setAutoHideChromeOnScroll(true);
    auto *page = new AccessibilityPage;
    window = std::make_unique<NavigatorWindow>(page, QSize(400, 700));
    AppSwitch *toggle = page->card()->row()->switchControl();
    EXPECT_TRUE(toggle->value());

    // Stands in for the earlier scroll. The assertion after it matters, because bars that were
    // visible all along would make the next expectation pass without the switch doing anything.
    AppShellController::instance().hideChrome();
    ASSERT_FALSE(AppShellController::instance().chromeVisible());
    QTest::mouseClick(toggle, Qt::LeftButton);
    EXPECT_FALSE(AppSettings::instance().autoHideChromeOnScroll());
    EXPECT_TRUE(AppShellController::instance().chromeVisible());

    // The bars are hidden again while auto-hide is off, so the second click starts from hidden
    // bars and shows that switching on does not touch them.
    AppShellController::instance().hideChrome();
    QTest::mouseClick(toggle, Qt::LeftButton);
    EXPECT_TRUE(AppSettings::instance().autoHideChromeOnScroll());
    EXPECT_FALSE(AppShellController::instance().chromeVisible());
}
