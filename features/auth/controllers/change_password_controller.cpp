/*
 * Checks the change-password form and carries out the change. The static checks work on the typed
 * text alone and give translation keys, while submit goes through AuthPermissionSync first and
 * turns to the seat in SessionController only once the change has succeeded. A failure of the
 * change leaves submit as an exception, which failureMessageKey turns into a key for the form. The
 * loading state belongs to AuthController, so nothing is tracked here.
 */
#include "features/auth/controllers/change_password_controller.h"
#include "features/features_namespace.h"

#include "cloud/back_end_exception.h"
#include "core/utils/caught.h"
#include "features/auth/controllers/auth_controller.h"
#include "features/auth/controllers/auth_permission_sync.h"
#include "features/auth/controllers/session_controller.h"
#include "features/auth/utils/password_validator.h"

#include <QDebug>

namespace features::auth {

namespace {

const QString kRequired = QStringLiteral("required_field");

// Counted in characters as the user sees them, as the back end counts them.
qsizetype characterCount(const QString &text)
{
    // Counts code points, not UTF-16 units: three emoji of two units each have a size() of 6 but
    // count as 3, which is below the minimum of 6.
    return text.toUcs4().size();
}

} // namespace

// Needs a non-null pointer, as std::rethrow_exception does. Back-end codes without a message of
// their own and foreign exception types both fall through to the generic key, so nothing is thrown
// from here.
QString ChangePasswordController::failureMessageKey(std::exception_ptr error)
{
    try {
        std::rethrow_exception(error);
    } catch (const cloud::BackEndException &e) {
        if (e.code() == QLatin1String("wrong-password") || e.code() == QLatin1String("invalid-credential"))
            return QStringLiteral("change_password_error_wrong_current");
        if (e.code() == QLatin1String("weak-password"))
            return QStringLiteral("password_min_length");
    } catch (...) {
    }
    return QStringLiteral("change_password_error_generic");
}

ChangePasswordController::ChangePasswordController(AuthController &auth, SessionController &sessions)
    : auth_(auth)
    , sessions_(sessions)
{
}

ChangePasswordController::ChangePasswordController()
    : ChangePasswordController(AuthController::instance(), SessionController::instance())
{
}

std::optional<QString> ChangePasswordController::validateCurrentPassword(const std::optional<QString> &text)
{
    if (!text || text->isEmpty())
        return kRequired;
    return std::nullopt;
}

std::optional<QString> ChangePasswordController::validateNewPassword(const std::optional<QString> &text)
{
    if (!text || text->isEmpty())
        return kRequired;
    if (characterCount(*text) < kMinimumPasswordLength)
        return QStringLiteral("password_min_length");
    return std::nullopt;
}

std::optional<QString> ChangePasswordController::validateConfirmPassword(const std::optional<QString> &newPassword,
                                                                         const std::optional<QString> &confirmation)
{
    if (!confirmation || confirmation->isEmpty())
        return kRequired;
    if (!PasswordValidator::confirmationMatches(newPassword.value_or(QString()), *confirmation))
        return QStringLiteral("password_mismatch");
    return std::nullopt;
}

bool ChangePasswordController::canSubmit(const QString &confirmation, const QString &currentPassword, const QString &newPassword)
{
    // Repeats the field rules as one yes or no and adds one that no field check makes: the new
    // password must differ from the current one.
    return !currentPassword.isEmpty() && characterCount(newPassword) >= kMinimumPasswordLength
        && PasswordValidator::confirmationMatches(newPassword, confirmation) && newPassword != currentPassword;
}

bool ChangePasswordController::isLoading() const
{
    return auth_.isLoading();
}

QCoro::Task<void> ChangePasswordController::submit(QString currentPassword, QString newPassword)
{
    AuthPermissionSync sync(auth_);
    // A failure here goes straight to the caller, before the seat is touched.
    co_await sync.changePassword(currentPassword, newPassword);
    // Read again after the wait, because without a user there is no id to take the seat for.
    if (!auth_.currentUser())
        co_return;
    // The password is changed and the back end has ended every other sign-in by now; the seat
    // is a courtesy to the other device, so failing to take it does not undo the change.
    const Caught<void> seat = co_await caught(sessions_.takeSeatFromOtherDevice(auth_.currentUser()->id()));
    if (seat.error)
        qDebug() << "The seat could not be taken back after the password change.";
}

} // namespace features::auth
