/*
 * Runs the two update dialogs on a real navigator that already holds one blank page, and checks
 * how each can be closed and what closing it records. Showing a dialog returns a task, so an open
 * dialog is seen from two facts together: the route stack holds two entries and the task is not
 * ready. The version, the preferences and the registered navigator are process-wide, so they are
 * set before each test and cleared after it.
 */
#include "app/widgets/app_update_available_dialog.h"
#include "app/widgets/app_update_required_dialog.h"
#include "common/widgets/app_primary_button.h"
#include "common/widgets/app_secondary_button.h"
#include "common/widgets/app_snack_bar.h"
#include "common/widgets/app_snack_bar_host.h"
#include "core/localization/label_translation.h"
#include "core/services/app_version_service.h"
#include "core/stores/local_preferences.h"
#include "tests/core/support/task_result.h"
#include "ui/navigation/app_navigator.h"
#include "ui/navigation/app_page_route.h"
#include "ui/navigation/navigation_service.h"

#include <QLabel>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

using namespace app;
using namespace features;

namespace {

class AppUpdateDialogsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Dismissals are written to a temporary folder that belongs to this fixture object, so a
        // version dismissed in one test is not remembered in the next.
        LocalPreferences::resetInstanceForTesting(prefsDir.path());
        // The tests compare whole English sentences, so the language has to be fixed.
        LabelTranslation::setCurrentLanguage(QStringLiteral("en"));
        AppVersionService::setVersionForTesting(QStringLiteral("1.4.0"));
        navigator = std::make_unique<AppNavigator>();
        navigator->resize(900, 700);
        // This bottom page is why an open dialog makes the route count two and not one.
        navigator->push(new AppPageRoute([] { return new QWidget; }), false);
        navigator->show();
        NavigationService::setNavigator(navigator.get());
    }
    void TearDown() override
    {
        // The service was given a raw pointer, so it has to let go before the navigator is
        // destroyed.
        NavigationService::setNavigator(nullptr);
        navigator.reset();
        AppVersionService::setVersionForTesting(std::nullopt);
        // The store leaves the temporary folder here, while prefsDir still exists; the folder is
        // removed only when the fixture object is destroyed.
        LocalPreferences::resetInstanceForTesting();
    }

    QTemporaryDir prefsDir;
    std::unique_ptr<AppNavigator> navigator;
};

TEST_F(AppUpdateDialogsTest, TheRequiredUpdateCannotBeDismissed)
{
    auto shown = AppUpdateRequiredDialog::show(navigator.get());
    ASSERT_EQ(navigator->routes().size(), 2);
    auto *message = navigator->findChild<QLabel *>(QStringLiteral("updateRequiredMessage"));
    ASSERT_NE(message, nullptr);
    EXPECT_TRUE(message->text().contains(QStringLiteral("Update the app or contact your administrator.")));
    EXPECT_TRUE(navigator->findChildren<VyrelButton *>().isEmpty());

    // Three ways out are tried in turn: the back request, a click at (5, 5) near the window's
    // corner, and Escape. None may take the route away.
    navigator->handleBackRequest();
    QTest::mouseClick(navigator.get(), Qt::LeftButton, {}, QPoint(5, 5));
    QTest::keyClick(navigator.get(), Qt::Key_Escape);
    // A dismissal takes the route off the stack at once; let anything they queued run too.
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
    EXPECT_EQ(navigator->routes().size(), 2);
    EXPECT_FALSE(shown.isReady());
}

TEST_F(AppUpdateDialogsTest, UpdateOnTheDesktopTellsTheStoreCouldNotBeOpenedAndStaysOpen)
{
    auto shown = AppUpdateAvailableDialog::show(navigator.get(), QStringLiteral("2.0.0"));
    // The wait covers both a label not yet built and one still hidden, so the text below is read
    // only once it is shown.
    ASSERT_TRUE(testsupport::waitUntil([&] {
        auto *versions = navigator->findChild<QLabel *>(QStringLiteral("updateVersions"));
        return versions && !versions->isHidden();
    }));
    EXPECT_EQ(navigator->findChild<QLabel *>(QStringLiteral("updateVersions"))->text(),
              QStringLiteral("Current: 1.4.0  →  New: 2.0.0"));

    auto *update = navigator->findChild<AppPrimaryButton *>(QStringLiteral("updateButton"));
    auto *cancel = navigator->findChild<AppSecondaryButton *>(QStringLiteral("cancelButton"));
    update->click();
    ASSERT_TRUE(testsupport::waitUntil([] { return AppSnackBar::current() != nullptr; }));
    EXPECT_EQ(AppSnackBar::current()->message(), QStringLiteral("Could not open the store. Please try again later."));
    EXPECT_EQ(navigator->routes().size(), 2);
    // After the failed attempt both buttons must act again and the loading state must be over, or
    // the user would be left in a dialog that answers nothing.
    EXPECT_TRUE(update->hasPressAction());
    EXPECT_TRUE(cancel->hasPressAction());
    EXPECT_FALSE(update->isLoading());
    EXPECT_FALSE(shown.isReady());

    // Closing it beside the dialog: not accepted, and this version is not offered again.
    navigator->handleBackRequest();
    EXPECT_FALSE(resultOf(shown));
    EXPECT_EQ(LocalPreferences::instance().getString(QStringLiteral("soft_update_dismissed_recommended_version")),
              QStringLiteral("2.0.0"));
}

TEST_F(AppUpdateDialogsTest, CancelRecordsTheDismissal)
{
    // The version is passed with spaces around it, and the expected record is the trimmed 2.1.0.
    auto shown = AppUpdateAvailableDialog::show(navigator.get(), QStringLiteral(" 2.1.0 "));
    navigator->findChild<AppSecondaryButton *>(QStringLiteral("cancelButton"))->click();
    EXPECT_FALSE(resultOf(shown));
    EXPECT_EQ(LocalPreferences::instance().getString(QStringLiteral("soft_update_dismissed_recommended_version")),
              QStringLiteral("2.1.0"));
}

} // namespace
