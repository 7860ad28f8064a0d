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
    const std::optional<QString> password = co_await whileAlive(this, showAccountDeletionFlow(this, *eligibility.value));
    if (!password || password->isEmpty()) {
        setBusy(false);
        co_return;
    }
    // What comes of the deletion is told whether or not the button is still there.
    const QPointer<SettingsDeleteAccountButton> self(this);
    co_await yieldToUi();
    const QString email = user_.email();
    // On success the controller has already gone back to the sign-in screen: nothing to say.
    const Caught<AccountDeletionScope> deleted = co_await caught(AuthController::instance().deleteAccount(email, *password));
    if (deleted.error) {
        switch (classify(deleted.error)) {
        case Failure::invalidPassword:
            AppSnackBar::show(self, LabelTranslation::translate(QStringLiteral("account_deletion_invalid_password")), AppSnackBarType::alert);
            break;
        case Failure::generic:
            AppSnackBar::show(self, LabelTranslation::translate(QStringLiteral("account_deletion_error_generic")), AppSnackBarType::alert);
            break;
        case Failure::other:
            AppErrorHandler::presentAfterFrame(deleted.error);
            break;
        }
    }
    if (self)
        setBusy(false);
}

} // namespace features::auth
