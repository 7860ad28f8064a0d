/*
 * Runs the save of a user form and turns its result into something the page can show. save() wraps
 * saveOrThrow() in caught() and passes a failure to refusalOf(), which either gives a message key
 * or lets the exception travel on. saveOrThrow() takes one of two routes: provisioning a new
 * account, or building a record and storing it through the controller.
 */
#include "features/settings/controllers/user_form_save_handler.h"
#include "features/features_namespace.h"

#include "features/auth/auth_errors.h"
#include "features/auth/controllers/auth_controller.h"
#include "features/auth/controllers/auth_permission_sync.h"
#include "features/auth/services/user_profile_photo_service.h"
#include "features/auth/utils/user_edit_policy_exception.h"
#include "core/utils/caught.h"
#include "core/utils/shown_copy_update.h"
#include "features/settings/models/user_account_creation_exception.h"

namespace features::settings {

namespace {

// Newly chosen bytes win over the removal mark, which is looked at only when no photo is pending.
QCoro::Task<std::optional<QString>> resolveProfilePhotoBase64(UserFormInput input, std::optional<QString> current)
{
    if (!input.pendingPhoto.isEmpty())
        co_return co_await auth::UserProfilePhotoService::instance().encodePhotoBase64(input.pendingPhoto);
    if (input.removePhoto)
        co_return std::nullopt;
    co_return current;
}

QCoro::Task<UserFormSaveOutcome> saveOrThrow(UserFormController &controller, UserFormInput input,
                                             std::optional<QString> currentPhotoBase64)
{
    if (controller.requiresAuthProvisioning()) {
        co_await controller.createUserWithTemporaryPassword(input.email, input.name, input.pendingPhoto,
                                                            input.temporaryPassword);
        // This route carries no record, because createUserWithTemporaryPassword() returns none; a
        // caller must not expect user to be set whenever saved is true.
        co_return UserFormSaveOutcome{true, std::nullopt, QStringLiteral("user_saved")};
    }
    std::optional<QString> photo = currentPhotoBase64;
    if (controller.canEditProfilePhoto())
        photo = co_await resolveProfilePhotoBase64(input, currentPhotoBase64);
    // Stored photo data replaces any link once the photo was changed or removed.
    const bool photoChanged = !input.pendingPhoto.isEmpty() || input.removePhoto;
    const std::optional<QString> link = photoChanged || !controller.existingUser()
        ? std::nullopt
        : controller.existingUser()->profilePhotoUrl();
    // Wrapping the link in a second optional tells buildUser() that the link is decided here. A
    // bare none would make it fall back to the existing user's link.
    const auth::AppUser built = controller.buildUser(input.email, input.name, photo, std::nullopt, false,
                                                     std::optional<std::optional<QString>>(link));
    const auth::AppUser stored = co_await controller.saveUser(built);
    // Takes the record saveUser() returned, since an update may have kept another manager's change
    // that the built record lacks.
    auth::AuthPermissionSync(auth::AuthController::instance()).syncCurrentUser(stored);
    co_return UserFormSaveOutcome{true, stored, QStringLiteral("user_saved")};
}

// The refusals the form explains itself; anything else is the global error handler's and is
// raised again.
UserFormSaveOutcome refusalOf(std::exception_ptr error)
{
    // Rethrowing lets the catch clauses sort the error by type. A type without a clause leaves
    // this function and so reaches the caller of save().
    try {
        std::rethrow_exception(error);
    } catch (const auth::UserEditPolicyException &e) {
        return UserFormSaveOutcome{false, std::nullopt, auth::userEditBlockReasonMessageKey(e.reason())};
    } catch (const UserAccountCreationException &e) {
        return UserFormSaveOutcome{false, std::nullopt, UserFormProvisioningErrorMapper::map(e.code())};
    } catch (const auth::UserProvisioningFailedException &) {
        return UserFormSaveOutcome{false, std::nullopt, QStringLiteral("user_create_auth_error")};
    } catch (const core::StaleCopyError &) {
        return UserFormSaveOutcome{false, std::nullopt, QStringLiteral("user_changed_elsewhere")};
    }
}

} // namespace

// The controller is held by reference across the waits, so it must outlive the returned task; the
// input is moved into it.
QCoro::Task<UserFormSaveOutcome> UserFormSaveHandler::save(UserFormController &controller, UserFormInput input,
                                                           std::optional<QString> currentPhotoBase64)
{
    Caught<UserFormSaveOutcome> result =
        co_await caught(saveOrThrow(controller, std::move(input), std::move(currentPhotoBase64)));
    if (!result.error)
        co_return *result.value;
    co_return refusalOf(result.error);
}

// Codes are matched exactly, letter case included. An unknown code gets the same general message
// as UserProvisioningFailedException.
QString UserFormProvisioningErrorMapper::map(const QString &code)
{
    if (code == QLatin1String("email-already-in-use"))
        return QStringLiteral("user_create_auth_email_in_use");
    if (code == QLatin1String("weak-password"))
        return QStringLiteral("password_min_length");
    if (code == QLatin1String("invalid-email"))
        return QStringLiteral("invalid_email");
    return QStringLiteral("user_create_auth_error");
}

} // namespace features::settings
