/*
 * Checks account deletion from the wording of the impact sheet to a refused password. The first
 * test calls the impact function directly; the next two run the two-sheet flow as a detached
 * coroutine and watch the optional it fills in. The last two press the settings row itself, once
 * with the back end reset and once with a registered, signed-in owner. Each sheet is awaited
 * before it is used, since it only appears once the event loop has run.
 */
#include "common/inputs/app_labeled_text_field.h"
#include "common/selection/app_shortcut_link.h"
#include "common/widgets/app_destructive_secondary_button.h"
#include "common/widgets/app_snack_bar.h"
#include "common/widgets/app_snack_bar_host.h"
#include "core/localization/label_translation.h"
#include "core/utils/detached_task.h"
#include "features/auth/backend/account_deletion_functions.h"
#include "features/auth/services/account_deletion_service.h"
#include "features/auth/widgets/account_deletion_confirm_dialog_body.h"
#include "features/auth/widgets/account_deletion_flow.h"
#include "features/auth/widgets/settings_delete_account_button.h"
#include "tests/common/widget_test_support.h"
#include "tests/features/auth/ui/account_deletion_sheets_fixture.h"

#include <QAbstractButton>
#include <QLabel>
#include <QLineEdit>
#include <QTest>

using namespace features;
using namespace features::auth;

namespace accounts {
namespace {

TEST_F(AccountDeletionSheetsTest, TheImpactSheetNamesWhatGoesWithTheAccount)
{
    // Each row pairs an eligibility with the text expected for it. For a tenant the number of
    // other users picks the message: 0 gives the sole text, 3 gives the text with the count filled
    // in.
    const struct {
        const char *name;
        AccountDeletionEligibility eligibility;
        const char *titleKey;
        QString message;
    } rows[] = {
        {"personal", {AccountDeletionScope::personal, 0}, "account_deletion_personal_impact_title", tr("account_deletion_personal_impact_body")},
        {"sole root", {AccountDeletionScope::tenant, 0}, "account_deletion_tenant_impact_title", tr("account_deletion_tenant_impact_sole")},
        {"root with three others", {AccountDeletionScope::tenant, 3}, "account_deletion_tenant_impact_title",
         tr("account_deletion_tenant_impact_with_users").replace(QStringLiteral("{userCount}"), QStringLiteral("3"))},
    };
    for (const auto &row : rows) {
        const AccountDeletionImpact impact = accountDeletionImpactOf(row.eligibility);
        EXPECT_EQ(impact.titleKey, QString::fromLatin1(row.titleKey)) << row.name;
        EXPECT_EQ(impact.message, row.message) << row.name;
        // No brace may be left over, which would mean that a placeholder reached the user
        // unfilled.
        EXPECT_FALSE(impact.message.contains(QLatin1Char('{'))) << row.name;
    }
    // The expected text above is built with the same replacement, so a translation that lost its
    // placeholder would still compare equal. Looking for the digit catches that.
    EXPECT_TRUE(accountDeletionImpactOf({AccountDeletionScope::tenant, 3}).message.contains(QLatin1Char('3')));
}

TEST_F(AccountDeletionSheetsTest, TheFlowRefusesAnEmptyPasswordAndHandsOnTheTypedOneUntrimmed)
{
    auto *page = new QWidget;
    NavigatorWindow window(page);
    // The outer optional tells whether the flow has ended, the inner one whether it ended with a
    // password. An empty outer value therefore means the sheets are still open.
    std::optional<std::optional<QString>> result;
    // The lambda captures nothing and gets its data as arguments: a coroutine keeps its parameters
    // in its frame, while captures would die with the temporary lambda at the first suspension.
    // The result is passed by reference, so it has to outlive the flow.
    DetachedTask::start([](QWidget *context, std::optional<std::optional<QString>> &out) -> QCoro::Task<void> {
        out = co_await showAccountDeletionFlow(context, {AccountDeletionScope::tenant, 3});
    }(page, result));

    auto *message = waitFor<QLabel>(window, "confirmMessage");
    ASSERT_NE(message, nullptr);
    EXPECT_TRUE(message->text().contains(QLatin1Char('3')));
    clickButton(window, "confirmButton");

    auto *body = waitFor<AccountDeletionConfirmDialogBody>(window, "accountDeletionConfirmBody");
    ASSERT_NE(body, nullptr);
    EXPECT_TRUE(body->passwordField()->hasVisibilityToggle());
    EXPECT_EQ(body->passwordField()->editor()->echoMode(), QLineEdit::Password);
    EXPECT_EQ(body->passwordField()->effectiveAutofillHints(), QStringList{QStringLiteral("password")});
    QWidget *card = body->parentWidget();
    // Measured before the first press, while no error line is shown, as the base for the growth
    // check below.
    const int closedHeight = card->height();
    body->confirmButton()->click();
    EXPECT_EQ(body->passwordField()->displayedError(), tr("account_deletion_password_required"));
    // An empty password is answered inside the sheet; the coroutine stays suspended and hands
    // nothing on.
    EXPECT_FALSE(result.has_value());
    // The card grows with the error line instead of squeezing it into the field.
    ASSERT_TRUE(testsupport::waitUntil([&] { return card->height() > closedHeight; }));
    EXPECT_GE(card->height(), card->sizeHint().height());

    // Blanks at both ends and in the middle may be part of a real password, so the flow must
    // return them exactly as typed.
    body->passwordField()->editor()->setText(QStringLiteral(" pass word "));
    body->confirmButton()->click();
    ASSERT_TRUE(testsupport::waitUntil([&] { return result.has_value(); }));
    EXPECT_EQ(*result, std::optional<QString>(QStringLiteral(" pass word ")));
}

TEST_F(AccountDeletionSheetsTest, DecliningEitherSheetEndsTheFlowWithoutAPassword)
{
    for (const char *declined : {"impact", "password"}) {
        auto *page = new QWidget;
        NavigatorWindow window(page);
        std::optional<std::optional<QString>> result;
        DetachedTask::start([](QWidget *context, std::optional<std::optional<QString>> &out) -> QCoro::Task<void> {
            out = co_await showAccountDeletionFlow(context, {AccountDeletionScope::personal, 0});
        }(page, result));
        // The impact sheet is declined by its cancel button, the password sheet by a back request,
        // so both ways out are covered.
        if (QString::fromLatin1(declined) == QLatin1String("impact")) {
            clickButton(window, "cancelButton");
        } else {
            clickButton(window, "confirmButton");
            // A back request goes to whatever is open at that moment, so the password sheet has to
            // be up first.
            ASSERT_NE(waitFor<AccountDeletionConfirmDialogBody>(window, "accountDeletionConfirmBody"), nullptr);
            window.navigator->handleBackRequest(); // Escape
        }
        ASSERT_TRUE(testsupport::waitUntil([&] { return result.has_value(); })) << declined;
        // The flow has ended, but its inner value is empty: the caller can tell a refusal from a
        // password.
        EXPECT_FALSE(result->has_value()) << declined;
    }
}

TEST_F(AccountDeletionSheetsTest, WithoutTheBackEndTheRowSaysSoAndOpensNoSheet)
{
    // The fixture has already started a back end, so it is taken away again before the row is
    // built and pressed.
    FirebaseBootstrap::resetForTesting();
    auto *row = new SettingsDeleteAccountButton(AppUser(QStringLiteral("u"), QStringLiteral("Staff"), QStringLiteral("s@firm.test")));
    NavigatorWindow window(row);
    // Counted before the press; an equal count afterwards shows that the row answered with the
    // toast alone.
    const qsizetype routes = window.navigator->routes().size();
    row->link()->click();
    ASSERT_TRUE(testsupport::waitUntil([] { return AppSnackBar::current() != nullptr; }));
    EXPECT_EQ(AppSnackBar::current()->message(), tr("account_deletion_unavailable"));
    EXPECT_EQ(window.navigator->routes().size(), routes);
    EXPECT_FALSE(row->isBusy());
}

// A wrong password keeps the password sheet open, saying so in the field, with the user signed
// in; the user types again or leaves, without going through both sheets again.
TEST_F(AccountDeletionSheetsTest, AWrongPasswordKeepsThePasswordSheetOpenAndSaysSo)
{
    // The deletion functions go into the back end's registry before the row is pressed, so that
    // the flow has something to call.
    AccountDeletionFunctions::registerIn(*core->functionRegistry());
    registerFirm(QStringLiteral("owner@firm.test"));
    succeed(controller().signIn(QStringLiteral("owner@firm.test"), QString::fromLatin1(kPassword)));
    ASSERT_TRUE(controller().currentUser().has_value());
    auto *row = new SettingsDeleteAccountButton(*controller().currentUser());
    NavigatorWindow window(row);

    row->link()->click();
    // Checked before any event is processed: the row must turn busy within the click itself, not
    // only when the sheet appears.
    EXPECT_TRUE(row->isBusy());
    ASSERT_NE(waitFor<QLabel>(window, "confirmMessage"), nullptr);
    // The owner is the only user of the newly registered firm, so the text without a user count is
    // expected.
    EXPECT_EQ(waitFor<QLabel>(window, "confirmMessage")->text(), tr("account_deletion_tenant_impact_sole"));
    clickButton(window, "confirmButton");
    auto *body = waitFor<AccountDeletionConfirmDialogBody>(window, "accountDeletionConfirmBody");
    ASSERT_NE(body, nullptr);
    // Taken with the password sheet already open, so an unchanged count means that it was neither
    // closed nor covered by another route.
    const int routes = int(window.navigator->routes().size());
    body->passwordField()->editor()->setText(QStringLiteral("not-the-password"));
    body->confirmButton()->click();

    // The password is checked asynchronously, so the error arrives some time after the press,
    // unlike the one for an empty field.
    ASSERT_TRUE(testsupport::waitUntil([&] { return body->passwordField()->displayedError().has_value(); }));
    EXPECT_EQ(body->passwordField()->displayedError(), tr("account_deletion_invalid_password"));
    EXPECT_EQ(int(window.navigator->routes().size()), routes) << "the sheet stays open";
    EXPECT_FALSE(body->confirmButton()->isBusy());
    // Both the application's controller and the underlying sign-in service must still hold the
    // user.
    EXPECT_TRUE(controller().currentUser().has_value());
    EXPECT_TRUE(auth()->currentUser().has_value());
    // Typing again takes the message away; leaving ends the flow with the row at rest.
    QTest::keyClick(body->passwordField()->editor(), Qt::Key_X);
    EXPECT_FALSE(body->passwordField()->displayedError().has_value());
    window.navigator->handleBackRequest();
    ASSERT_TRUE(testsupport::waitUntil([&] { return !row->isBusy(); }));
    EXPECT_TRUE(controller().currentUser().has_value());
}

} // namespace
} // namespace accounts
