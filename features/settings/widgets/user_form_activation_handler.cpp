/*
 * Carries an activation change through its steps: confirm, store, then report by haptics and a
 * snack bar. The permission test and the first read of the flag are separate entry points. The
 * widget context is held weakly and tested again before each later use, since it can go away
 * during a wait. The one shared state is the confirmation override, which lasts as long as the
 * process.
 */
#include "features/features_namespace.h"
#include "features/settings/widgets/user_form_activation_handler.h"

#include "common/widgets/app_haptics.h"
#include "common/widgets/app_snack_bar.h"
#include "common/widgets/sheets/app_action_confirm_sheet.h"
#include "core/localization/label_translation.h"
#include "core/startup/app_repository_registry.h"
#include "core/utils/ui_yield.h"
#include "features/auth/repositories/global_user_repository.h"
#include "features/auth/domain/user_edit_policy.h"
#include "features/auth/utils/user_edit_policy_exception.h"
#include "features/settings/services/user_activation_service.h"

#include <QCoroFuture>
#include <QWidget>

namespace features::settings {

namespace {

constexpr char32_t kPersonGlyph = 0xE7FD;

// Returning a reference to the static lets askToConfirm() read the same object that
// setConfirmForTesting() replaces.
UserFormActivationHandler::Confirm &confirmOverride()
{
    static UserFormActivationHandler::Confirm confirm;
    return confirm;
}

QFuture<bool> askToConfirm(QWidget *context, bool activating)
{
    if (confirmOverride())
        return confirmOverride()(context, activating);
    // The verb completes the translation keys: activating gives user_activation_activate_title.
    // Such keys never appear whole in the code, so a text search for one finds nothing here.
    const QString verb = activating ? QStringLiteral("activate") : QStringLiteral("deactivate");
    return showAppActionConfirmSheet(context, AppIconData::duziva(kPersonGlyph),
                                     QStringLiteral("user_activation_%1_action").arg(verb),
                                     QStringLiteral("user_activation_%1_title").arg(verb),
                                     QStringLiteral("user_activation_%1_confirm").arg(verb), std::nullopt, true);
}

} // namespace

bool UserFormActivationHandler::canChangeActivation(const std::optional<auth::AppUser> &actor,
                                                    const std::optional<auth::AppUser> &target)
{
    // Whoever may revoke the target's session may also change its activation. The order matters:
    // both optionals are tested before they are dereferenced.
    return actor && target && auth::UserEditPolicy::canRevokeSession(*actor, *target);
}

QCoro::Task<bool> UserFormActivationHandler::loadIsActive(auth::AppUser target)
{
    auth::GlobalUserRepository *globalUsers = AppRepositoryRegistry::globalUserRepository();
    if (!globalUsers)
        co_return true;
    QStringList ids;
    ids.append(target.id());
    const QMap<QString, bool> answer = co_await globalUsers->getActiveStatusByAuthUids(ids);
    // An id missing from the answer counts as active. An exception from the query is not turned
    // into true but goes on to the caller.
    co_return answer.value(target.id(), true);
}

QCoro::Task<std::optional<bool>> UserFormActivationHandler::setActivation(UserActivationService &service,
                                                                          QPointer<QWidget> context, bool currentValue,
                                                                          auth::AppUser actor, bool newValue,
                                                                          auth::AppUser target)
{
    // An unchanged value ends here, before the user is asked anything.
    if (newValue == currentValue || !context)
        co_return std::nullopt;
    const bool confirmed = co_await askToConfirm(context, newValue);
    if (!confirmed || !context)
        co_return std::nullopt;
    co_await yieldToUi();
    // The reason is carried out of the catch block so that the one context test below serves both
    // the refused and the stored outcome.
    std::optional<auth::UserEditBlockReason> refused;
    try {
        co_await service.setActivationStatus(actor, newValue, target);
    } catch (const auth::UserEditPolicyException &e) {
        refused = e.reason();
    }
    if (!context)
        co_return std::nullopt;
    if (refused) {
        AppSnackBar::show(context, LabelTranslation::translate(auth::userEditBlockReasonMessageKey(*refused)),
                          AppSnackBarType::alert);
        co_return std::nullopt;
    }
    co_await AppHaptics::success();
    // The wait for the haptics can outlast the context. That costs just the message: the value is
    // stored by now and is returned either way.
    if (context) {
        AppSnackBar::show(context,
                          LabelTranslation::translate(newValue ? QStringLiteral("user_activation_activated")
                                                               : QStringLiteral("user_activation_deactivated")),
                          AppSnackBarType::info);
    }
    co_return newValue;
}

void UserFormActivationHandler::setConfirmForTesting(Confirm confirm)
{
    // The override stays until the next call, so it carries over to later tests in the same
    // process.
    confirmOverride() = std::move(confirm);
}

} // namespace features::settings
