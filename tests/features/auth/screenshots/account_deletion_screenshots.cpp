/*
 * Draws the account deletion sheets and the settings row and saves them as PNG files, six in the
 * light theme and six in the dark one. Each round sets the theme, opens a sheet in a window of its
 * own or reuses the page, brings it into the wanted state, grabs the picture and closes the sheet
 * with a back request before the next one opens. The only checks are those that the sheets reach
 * the state to be drawn.
 */
#include "common/inputs/app_labeled_text_field.h"
#include "common/selection/app_shortcut_group.h"
#include "common/widgets/app_destructive_secondary_button.h"
#include "features/auth/widgets/account_deletion_confirm_dialog_body.h"
#include "features/auth/widgets/account_deletion_flow.h"
#include "features/auth/widgets/settings_delete_account_button.h"
#include "tests/features/auth/ui/account_deletion_sheets_fixture.h"
#include "ui/theme/app_font_loader.h"
#include "ui/theme/korvaline_vyrel_theme.h"
#include "ui/theme/vyrel_theme_scope.h"

#include <QDir>
#include <QLineEdit>
#include <QVBoxLayout>

using namespace features;
using namespace features::auth;

namespace accounts {
namespace {

// The deletion sheets and the settings row that opens them, for review.
TEST_F(AccountDeletionSheetsTest, Capture)
{
    // The target directory comes from the environment, and without it the test fails before it
    // opens a window. The directory must exist, as saving a picture does not create it.
    const QString dir = qEnvironmentVariable("KORVALINE_SCREENSHOT_DIR");
    ASSERT_FALSE(dir.isEmpty());
    AppFontLoader::ensureLoaded();
    const auto save = [&dir](NavigatorWindow &window, const QString &name, bool dark) {
        // The condition never holds, so this waits out the full limit of 400 and gives the sheet
        // time to settle before it is drawn.
        testsupport::waitUntil([] { return false; }, 400);
        // The theme ends the file name, as in "account-deletion-personal-dark.png", so the second
        // round does not overwrite the first.
        window.navigator->grab().save(QDir(dir).filePath(name + (dark ? QStringLiteral("-dark.png") : QStringLiteral("-light.png"))));
    };
    for (bool dark : {false, true}) {
        // Both the setting and the active theme change before this round's widgets are built.
        AppSettings::instance().setThemeMode(dark ? AppSettings::ThemeMode::Dark : AppSettings::ThemeMode::Light);
        VyrelThemeScope::instance().setTheme(KorvalineVyrelTheme::resolve(dark));
        const struct {
            const char *name;
            AccountDeletionEligibility eligibility;
        } impacts[] = {
            {"account-deletion-personal", {AccountDeletionScope::personal, 0}},
            {"account-deletion-tenant", {AccountDeletionScope::tenant, 3}},
        };
        for (const auto &impact : impacts) {
            auto *page = new QWidget;
            NavigatorWindow window(page, QSize(900, 600));
            // The future is kept but not waited for, since the sheet stays open for the picture
            // until the back request below.
            QFuture<bool> shown = showAccountDeletionImpactSheet(page, impact.eligibility);
            save(window, QString::fromLatin1(impact.name), dark);
            window.navigator->handleBackRequest();
        }
        auto *page = new QWidget;
        NavigatorWindow window(page, QSize(900, 600));
        QFuture<std::optional<QString>> shown = showAccountDeletionConfirmSheet(page);
        auto *body = waitFor<AccountDeletionConfirmDialogBody>(window, "accountDeletionConfirmBody");
        ASSERT_NE(body, nullptr);
        save(window, QStringLiteral("account-deletion-password"), dark);
        // The password field is still empty, so the click brings up the required-field message and
        // the sheet stays open.
        body->confirmButton()->click();
        save(window, QStringLiteral("account-deletion-password-required"), dark);
        // This sheet has to go before the next opens on the same page, because both bodies are
        // looked up by the same name.
        window.navigator->handleBackRequest();

        // A wrong password: the sheet stays and says so.
        QFuture<std::optional<QString>> retried =
            showAccountDeletionConfirmSheet(page, [](QString) -> QCoro::Task<bool> { co_return false; });
        auto *again = waitFor<AccountDeletionConfirmDialogBody>(window, "accountDeletionConfirmBody");
        ASSERT_NE(again, nullptr);
        // Some text is needed to get past the required-field check and reach the callback, which
        // rejects any password.
        again->passwordField()->editor()->setText(QStringLiteral("not-the-password"));
        again->confirmButton()->click();
        // The callback is a coroutine, so the error may appear after the click has returned; the
        // picture has to wait for it.
        ASSERT_TRUE(testsupport::waitUntil([again] { return again->passwordField()->displayedError().has_value(); }));
        save(window, QStringLiteral("account-deletion-wrong-password"), dark);
        window.navigator->handleBackRequest();

        auto *row = new AppShortcutGroup({new SettingsDeleteAccountButton(AppUser(QStringLiteral("u"), QStringLiteral("Staff"), QStringLiteral("s@firm.test")))}, true);
        auto *holder = new QWidget;
        auto *column = new QVBoxLayout(holder);
        column->setContentsMargins(24, 24, 24, 24);
        column->addWidget(row);
        // The stretch takes up the spare height and keeps the row at the top of the window.
        column->addStretch(1);
        NavigatorWindow rowWindow(holder, QSize(480, 160));
        // The row at rest, not with the keyboard focus it gets as the window's only control.
        holder->setFocusPolicy(Qt::StrongFocus);
        // Focus moves to the plain holder, which keeps the focus highlight off the row.
        holder->setFocus();
        save(rowWindow, QStringLiteral("account-deletion-settings-row"), dark);
    }
    // The setting is shared by the whole process, so the dark mode of the last round must not
    // carry over to later tests.
    AppSettings::instance().setThemeMode(AppSettings::ThemeMode::System);
}

} // namespace
} // namespace accounts
