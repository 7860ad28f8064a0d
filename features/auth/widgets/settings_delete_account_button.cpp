#include "features/auth/widgets/settings_delete_account_button.h"
#include "features/features_namespace.h"

#include "cloud/back_end_exception.h"
#include "common/selection/app_shortcut_link.h"
#include "common/widgets/app_snack_bar.h"
#include "core/localization/label_translation.h"
#include "core/utils/caught.h"
#include "core/utils/detached_task.h"
#include "core/utils/ui_yield.h"
#include "core/utils/while_alive.h"
#include "features/auth/auth_errors.h"
#include "features/auth/controllers/account_deletion_controller.h"
#include "features/auth/controllers/auth_controller.h"
#include "features/auth/widgets/account_deletion_flow.h"
#include "ui/application/app_error_handler.h"
#include "ui/theme/vyrel_theme_scope.h"

#include <QPointer>

#include <memory>
#include <QVBoxLayout>

namespace features::auth {

namespace {

constexpr char32_t kDeleteGlyph = 0xE872;
const QString kLabelKey = QStringLiteral("account_deletion_action");

enum class Failure { invalidPassword, generic, other };

// The re-authentication's refusal of the password is the one authentication error here.
Failure classify(std::exception_ptr error)
{
    try {
        std::rethrow_exception(error);
    } catch (const cloud::BackEndException &e) {
        return e.plugin() == QLatin1String("accounts") ? Failure::invalidPassword : Failure::other;
    } catch (const AccountDeletionFailedException &) {
        return Failure::generic;
    } catch (...) {
        return Failure::other;
    }
}

// One try of the deletion with `password`; false when the password was wrong. Any other failure
// is left in `failure` for the row to report once the sheet has closed. Its values are its own:
// the sheet that asked may be gone by the time the back end answers.
QCoro::Task<bool> attemptDeletion(QString email, QString password, std::shared_ptr<std::exception_ptr> failure)
{
    co_await yieldToUi();
    // On success the controller has already gone back to the sign-in screen: nothing to say.
    const Caught<AccountDeletionScope> deleted = co_await caught(AuthController::instance().deleteAccount(email, password));
    if (deleted.error && classify(deleted.error) == Failure::invalidPassword)
        co_return false;
    *failure = deleted.error;
    co_return true;
}

} // namespace

SettingsDeleteAccountButton::SettingsDeleteAccountButton(AppUser user, QWidget *parent)
    : QWidget(parent)
    , user_(std::move(user))
{
    setObjectName(QStringLiteral("settingsDeleteAccountButton"));
    link_ = new AppShortcutLink(AppIconData::duziva(kDeleteGlyph), LabelTranslation::translate(kLabelKey),
                                [this] { DetachedTask::start(run()); });
    link_->setObjectName(QStringLiteral("deleteAccountLink"));
    link_->setDestructive(true);
    VyrelThemeScope::followLanguage(link_, [this] { link_->setText(LabelTranslation::translate(kLabelKey)); });
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(link_);
}

void SettingsDeleteAccountButton::setBusy(bool busy)
{
    busy_ = busy;
    link_->setLoading(busy);
}

QCoro::Task<void> SettingsDeleteAccountButton::run()
{
    if (busy_)
        co_return;
    if (!AccountDeletionController::instance().isAvailable()) {
        AppSnackBar::show(this, LabelTranslation::translate(QStringLiteral("account_deletion_unavailable")), AppSnackBarType::info);
        co_return;
    }
    setBusy(true);
    const Caught<AccountDeletionEligibility> eligibility =
        co_await whileAlive(this, caught(AccountDeletionController::instance().evaluateEligibility(user_)));
    if (eligibility.error) {
        setBusy(false);
        AppErrorHandler::presentAfterFrame(eligibility.error);
        co_return;
    }
    // The deletion runs while the password sheet is open: a wrong password keeps the sheet, which
    // says so, instead of closing it and sending the user through both sheets again.
    const QString email = user_.email();
    const auto failure = std::make_shared<std::exception_ptr>();
    const AccountDeletionAttempt attempt = [email, failure](QString password) {
        return attemptDeletion(email, std::move(password), failure);
    };
    const std::optional<QString> password =
        co_await whileAlive(this, showAccountDeletionFlow(this, *eligibility.value, attempt));
    setBusy(false);
    if (!password || !*failure)
        co_return;
    switch (classify(*failure)) {
    case Failure::invalidPassword:
        break;
    case Failure::generic:
        AppSnackBar::show(this, LabelTranslation::translate(QStringLiteral("account_deletion_error_generic")), AppSnackBarType::alert);
        break;
    case Failure::other:
        AppErrorHandler::presentAfterFrame(*failure);
        break;
    }
}

} // namespace features::auth
