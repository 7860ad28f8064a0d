#include "common/inputs/app_labeled_text_field.h"
#include "common/selection/app_shortcut_group.h"
#include "common/selection/app_shortcut_link.h"
#include "common/widgets/app_destructive_secondary_button.h"
#include "common/widgets/app_snack_bar.h"
#include "common/widgets/app_snack_bar_host.h"
#include "core/localization/label_translation.h"
#include "core/utils/detached_task.h"
#include "features/auth/functions/account_deletion_functions.h"
#include "features/auth/services/account_deletion_service.h"
#include "features/auth/widgets/account_deletion_confirm_dialog_body.h"
#include "features/auth/widgets/account_deletion_flow.h"
#include "features/auth/widgets/settings_delete_account_button.h"
#include "tests/common/widget_test_support.h"
#include "tests/features/auth/accounts_fixture.h"
#include "ui/theme/app_font_loader.h"
#include "ui/theme/korvaline_vyrel_theme.h"
#include "ui/theme/vyrel_theme_scope.h"

#include <QAbstractButton>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

using namespace features;
using namespace features::auth;

namespace accounts {
namespace {

class AccountDeletionSheetsTest : public AccountsFixture {
protected:
    void SetUp() override
    {
        AccountsFixture::SetUp();
        previousLocale = AppSettings::instance().locale();
        AppSettings::instance().setLocale(QStringLiteral("en"));
        AccountDeletionService::resetForTesting();
    }

    void TearDown() override
    {
        AccountDeletionService::resetForTesting();
        AppSettings::instance().setLocale(previousLocale);
        AccountsFixture::TearDown();
    }

    QString previousLocale;

    static QWidget *top(NavigatorWindow &window) { return window.navigator->topRoute()->widget(); }
    static QString tr(const char *key) { return LabelTranslation::translate(QString::fromLatin1(key)); }

    template <class T>
    static T *waitFor(NavigatorWindow &window, const char *name)
    {
        T *found = nullptr;
        testsupport::waitUntil([&] {
            found = window.navigator->topRoute()->widget()->findChild<T *>(QString::fromLatin1(name));
            return found && found->isVisible();
        });
        return found;
    }

    static void clickButton(NavigatorWindow &window, const char *name)
    {
        auto *button = waitFor<QAbstractButton>(window, name);
        ASSERT_NE(button, nullptr) << name;
        button->click();
    }
};

TEST_F(AccountDeletionSheetsTest, TheImpactSheetNamesWhatGoesWithTheAccount)
{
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
        EXPECT_FALSE(impact.message.contains(QLatin1Char('{'))) << row.name;
    }
    EXPECT_TRUE(accountDeletionImpactOf({AccountDeletionScope::tenant, 3}).message.contains(QLatin1Char('3')));
}

TEST_F(AccountDeletionSheetsTest, TheFlowRefusesAnEmptyPasswordAndHandsOnTheTypedOneUntrimmed)
{
    auto *page = new QWidget;
    NavigatorWindow window(page);
    std::optional<std::optional<QString>> result;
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
    const int closedHeight = card->height();
    body->confirmButton()->click();
    EXPECT_EQ(body->passwordField()->displayedError(), tr("account_deletion_password_required"));
    EXPECT_FALSE(result.has_value());
    // The card grows with the error line instead of squeezing it into the field.
    ASSERT_TRUE(testsupport::waitUntil([&] { return card->height() > closedHeight; }));
    EXPECT_GE(card->height(), card->sizeHint().height());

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
        if (QString::fromLatin1(declined) == QLatin1String("impact")) {
            clickButton(window, "cancelButton");
        } else {
            clickButton(window, "confirmButton");
            ASSERT_NE(waitFor<AccountDeletionConfirmDialogBody>(window, "accountDeletionConfirmBody"), nullptr);
            window.navigator->handleBackRequest(); // Escape
        }
        ASSERT_TRUE(testsupport::waitUntil([&] { return result.has_value(); })) << declined;
        EXPECT_FALSE(result->has_value()) << declined;
    }
}

TEST_F(AccountDeletionSheetsTest, WithoutTheBackEndTheRowSaysSoAndOpensNoSheet)
{
    FirebaseBootstrap::resetForTesting();
    auto *row = new SettingsDeleteAccountButton(AppUser(QStringLiteral("u"), QStringLiteral("Staff"), QStringLiteral("s@firm.test")));
    NavigatorWindow window(row);
    const qsizetype routes = window.navigator->routes().size();
    row->link()->click();
    ASSERT_TRUE(testsupport::waitUntil([] { return AppSnackBar::current() != nullptr; }));
    EXPECT_EQ(AppSnackBar::current()->message(), tr("account_deletion_unavailable"));
    EXPECT_EQ(window.navigator->routes().size(), routes);
    EXPECT_FALSE(row->isBusy());
}

TEST_F(AccountDeletionSheetsTest, AWrongPasswordAtTheRowShowsTheInvalidPasswordToastAndKeepsTheUserSignedIn)
{
    AccountDeletionFunctions::registerIn(*core->functionRegistry());
    registerFirm(QStringLiteral("owner@firm.test"));
    succeed(controller().signIn(QStringLiteral("owner@firm.test"), QString::fromLatin1(kPassword)));
    ASSERT_TRUE(controller().currentUser().has_value());
    auto *row = new SettingsDeleteAccountButton(*controller().currentUser());
    NavigatorWindow window(row);

    row->link()->click();
    EXPECT_TRUE(row->isBusy());
    ASSERT_NE(waitFor<QLabel>(window, "confirmMessage"), nullptr);
    EXPECT_EQ(waitFor<QLabel>(window, "confirmMessage")->text(), tr("account_deletion_tenant_impact_sole"));
    clickButton(window, "confirmButton");
    auto *body = waitFor<AccountDeletionConfirmDialogBody>(window, "accountDeletionConfirmBody");
    ASSERT_NE(body, nullptr);
    body->passwordField()->editor()->setText(QStringLiteral("not-the-password"));
    body->confirmButton()->click();

    ASSERT_TRUE(testsupport::waitUntil([&] { return !row->isBusy(); }));
    ASSERT_NE(AppSnackBar::current(), nullptr);
    EXPECT_EQ(AppSnackBar::current()->message(), tr("account_deletion_invalid_password"));
    EXPECT_TRUE(controller().currentUser().has_value());
    EXPECT_TRUE(auth()->currentUser().has_value());
}

// Not a check: renders the deletion sheets for review. Run with --gtest_also_run_disabled_tests
// and KORVALINE_SCREENSHOT_DIR set.
TEST_F(AccountDeletionSheetsTest, DISABLED_Capture)
{
    const QString dir = qEnvironmentVariable("KORVALINE_SCREENSHOT_DIR");
    ASSERT_FALSE(dir.isEmpty());
    AppFontLoader::ensureLoaded();
    const auto save = [&dir](NavigatorWindow &window, const QString &name, bool dark) {
        testsupport::waitUntil([] { return false; }, 400);
        window.navigator->grab().save(QDir(dir).filePath(name + (dark ? QStringLiteral("-dark.png") : QStringLiteral("-light.png"))));
    };
    for (bool dark : {false, true}) {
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
        body->confirmButton()->click();
        save(window, QStringLiteral("account-deletion-password-required"), dark);
        window.navigator->handleBackRequest();

        auto *row = new AppShortcutGroup({new SettingsDeleteAccountButton(AppUser(QStringLiteral("u"), QStringLiteral("Staff"), QStringLiteral("s@firm.test")))}, true);
        auto *holder = new QWidget;
        auto *column = new QVBoxLayout(holder);
        column->setContentsMargins(24, 24, 24, 24);
        column->addWidget(row);
        column->addStretch(1);
        NavigatorWindow rowWindow(holder, QSize(480, 160));
        // The row at rest, not with the keyboard focus it gets as the window's only control.
        holder->setFocusPolicy(Qt::StrongFocus);
        holder->setFocus();
        save(rowWindow, QStringLiteral("account-deletion-settings-row"), dark);
    }
    AppSettings::instance().setThemeMode(AppSettings::ThemeMode::System);
}

} // namespace
} // namespace accounts
