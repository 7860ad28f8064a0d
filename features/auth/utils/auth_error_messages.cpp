/*
 * Turns a caught exception into what a signed-out screen shows: finished text for sign-in, a
 * translation key for the other three flows. Except in sign-up, failure types that bring their own
 * key are matched first through `namedFailureKey`. Sign-in and sign-up then sort what is left by
 * exception type, plugin and code. Each flow ends in a generic entry, so an unknown failure still
 * gives the user an answer. The pointer passed in must hold an exception.
 */
#include "features/auth/utils/auth_error_messages.h"
#include "features/features_namespace.h"

#include "cloud/back_end_exception.h"
#include "core/localization/label_translation.h"
#include "core/services/firebase_connectivity_blocked_exception.h"
#include "core/utils/operation_timeout_exception.h"
#include "core/utils/timeout_exception.h"
#include "core/utils/type_name.h"
#include "features/auth/auth_errors.h"
#include "features/auth/services/platform_channel_exception.h"

#include <QDebug>

#include <typeinfo>

namespace features::auth {

namespace {

// Separates account errors from those of other back-end plugins, whose codes can be spelled the
// same but mean something else.
const QString kAuthPlugin = QStringLiteral("accounts");

QString translated(const char *key)
{
    return LabelTranslation::translate(QString::fromLatin1(key));
}

// The code is appended untranslated: for "internal-error" the user reads the translated sentence
// followed by " (internal-error)".
QString withCode(const char *key, const QString &code)
{
    return translated(key) + QStringLiteral(" (") + code + QLatin1Char(')');
}

// Codes are compared exactly, including case and punctuation, so a spelling not listed here falls
// through to the generic text.
QString signInMessageForAuthCode(const QString &code)
{
    if (code == QLatin1String("invalid-email"))
        return translated("invalid_email");
    if (code == QLatin1String("user-disabled"))
        return translated("login_error_user_disabled");
    // An unknown address and a wrong password read the same, so that the form does not tell
    // which addresses have accounts.
    if (code == QLatin1String("user-not-found") || code == QLatin1String("wrong-password")
        || code == QLatin1String("invalid-credential"))
        return translated("login_error_invalid_credentials");
    if (code == QLatin1String("api-key-not-valid.-please-pass-a-valid-api-key.")
        || code == QLatin1String("invalid-api-key"))
        return withCode("login_error_firebase_config", code);
    if (code == QLatin1String("keychain-error"))
        return translated("login_error_keychain");
    // Showing the code lets a user quote a failure this function does not know.
    return withCode("login_error_generic", code);
}

} // namespace

std::optional<QString> signInFailureMessage(std::exception_ptr error)
{
    const std::optional<QString> named =
        namedFailureKey<AuthUserInactiveException, AuthFirestorePermissionDeniedException,
                        AuthFirestoreUnavailableException, AuthUserNotRegisteredException>(error);
    if (named)
        return LabelTranslation::translate(*named);
    // The order of the handlers matters: `std::exception` has to stay below the specific types, or
    // it would catch those derived from it first.
    try {
        std::rethrow_exception(error);
    } catch (const FirebaseConnectivityBlockedException &) {
        return std::nullopt;
    } catch (const AuthEmailNotVerifiedException &) {
        return std::nullopt;
    } catch (const TimeoutException &) {
        return translated("login_error_timeout");
    } catch (const OperationTimeoutException &) {
        return translated("login_error_timeout");
    } catch (const cloud::BackEndException &e) {
        // The plugin is checked before the code. An unavailable error from the accounts plugin
        // therefore gives the generic text with its code, while the same code from the document
        // store gives the text of `AuthFirestoreUnavailableException`.
        if (e.plugin() == kAuthPlugin)
            return signInMessageForAuthCode(e.code());
        // The document store's refusals read as the session gate's own.
        if (e.code() == QLatin1String(cloud::codes::kUnavailable))
            return translated(AuthFirestoreUnavailableException::kTranslationKey);
        if (e.code() == QLatin1String(cloud::codes::kPermissionDenied))
            return translated(AuthFirestorePermissionDeniedException::kTranslationKey);
        return withCode("login_error_generic", e.code());
    } catch (const PlatformChannelException &e) {
        qDebug().noquote() << QStringLiteral("Sign-in failed with platform error: ")
                                  + QString::fromUtf8(e.what());
        // The keychain is recognised by the message, not the code, and in lower case so that
        // "Keychain" matches too. The full text goes to the log only.
        if (e.message().toLower().contains(QLatin1String("keychain")))
            return translated("login_error_keychain");
        return withCode("login_error_generic", e.code());
    } catch (const std::exception &e) {
        qDebug().noquote() << QStringLiteral("Sign-in failed with unexpected error: ")
                                  + QString::fromUtf8(e.what());
        // There is no code to show here, so the brackets hold the name of the exception's dynamic
        // type.
        return withCode("login_error_generic", readableTypeName(typeid(e)));
    } catch (...) {
        // Something thrown that is not a `std::exception` offers neither a text nor a type to
        // read.
        qDebug().noquote() << QStringLiteral("Sign-in failed with unexpected error: unknown");
        return withCode("login_error_generic", QStringLiteral("unknown"));
    }
}

// Only three account codes get a key of their own. Timeouts, connection failures and everything
// else that is not a back-end error end in the generic key.
QString signUpFailureKey(std::exception_ptr error)
{
    const QString generic = QStringLiteral("sign_up_error_generic");
    try {
        std::rethrow_exception(error);
    } catch (const cloud::BackEndException &e) {
        // The same codes from the document store say nothing about the address or password.
        if (e.plugin() != kAuthPlugin)
            return generic;
        if (e.code() == QLatin1String("invalid-email"))
            return QStringLiteral("invalid_email");
        if (e.code() == QLatin1String("email-already-in-use"))
            return QStringLiteral("sign_up_error_email_in_use");
        // Every password the back end rejects as weak is explained to the user as too short.
        if (e.code() == QLatin1String("weak-password"))
            return QStringLiteral("sign_up_password_too_short");
        return generic;
    } catch (...) {
        return generic;
    }
}

// An unverified address has a key here, while `signInFailureMessage` returns nothing for it: this
// is the page that answers that failure. Anything outside the four types, back-end errors
// included, gets the fallback key.
QString emailVerificationFailureKey(std::exception_ptr error)
{
    return namedFailureKey<AuthEmailNotVerifiedException, AuthUserNotRegisteredException,
                           AuthFirestoreUnavailableException, AuthFirestorePermissionDeniedException>(error)
        .value_or(QStringLiteral("verify_email_continue_error"));
}

QString passwordResetFailureKey(std::exception_ptr error)
{
    // Back-end errors included, the user is told only that it did not work.
    return namedFailureKey<PasswordResetUnavailableException>(error).value_or(
        QStringLiteral("forgot_password_error_generic"));
}

} // namespace features::auth
