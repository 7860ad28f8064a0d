/*
 * Checks how failures of the auth feature become text for the user. Helpers build exceptions as
 * std::exception_ptr, and each test walks a table that pairs such a failure with the expected key,
 * message or log lines. Sign-in yields a finished message, or no value at all, and is also checked
 * for what it logs; sign-up, email verification and password reset yield bare translation keys. A
 * further table pins the name and key that the exception types carry themselves.
 */
#include "cloud/back_end_exception.h"
#include "core/localization/label_translation.h"
#include "core/services/firebase_connectivity_blocked_exception.h"
#include "core/utils/operation_timeout_exception.h"
#include "core/utils/timeout_exception.h"
#include "features/auth/auth_errors.h"
#include "features/auth/services/platform_channel_exception.h"
#include "features/auth/utils/auth_error_messages.h"
#include "tests/support/test_support.h"

#include <QStringList>

#include <gtest/gtest.h>

using namespace features;
using namespace features::auth;

namespace {

// Expected texts are looked up by key, so the tables pin which label is chosen and not its
// wording. The lookup uses the language current at the call.
QString t(const char *key) { return LabelTranslation::translate(QString::fromLatin1(key)); }

template <class E>
std::exception_ptr raised()
{
    return std::make_exception_ptr(E());
}

// Differs from storeCode only in the first argument, which can matter as much as the code: at
// sign-up "invalid-email" from "accounts" maps to invalid_email, while the same code from
// "documents" maps to sign_up_error_generic.
std::exception_ptr authCode(const char *code)
{
    return std::make_exception_ptr(
        cloud::BackEndException(QStringLiteral("accounts"), QString::fromLatin1(code), QString()));
}

std::exception_ptr storeCode(const char *code)
{
    return std::make_exception_ptr(
        cloud::BackEndException(QStringLiteral("documents"), QString::fromLatin1(code), QString()));
}

// Both parts count in the mapping: code "io" with "Keychain locked" gives the keychain message,
// while "io" with "broken" gives the generic one followed by " (io)".
std::exception_ptr platform(const char *code, const char *message)
{
    return std::make_exception_ptr(PlatformChannelException(QString::fromLatin1(code), QString::fromLatin1(message)));
}

// The debug lines written while `run` runs.
QStringList debugLinesOf(const std::function<void()> &run)
{
    // A Qt message handler is a plain function pointer, so the lambda below cannot capture and
    // reaches the list through this static pointer instead. Calls must not be nested: an inner one
    // would leave the pointer null for the outer one.
    static QStringList *lines = nullptr;
    QStringList captured;
    lines = &captured;
    // The message type is ignored, so warnings and other messages land in the list along with
    // debug lines.
    const QtMessageHandler previous = qInstallMessageHandler(
        [](QtMsgType, const QMessageLogContext &, const QString &message) { lines->append(message); });
    run();
    // The old handler goes back before the pointer is cleared, since a message reaching the lambda
    // would otherwise go through a null pointer.
    qInstallMessageHandler(previous);
    lines = nullptr;
    return captured;
}

TEST(AuthErrorsTest, EachFailureIsNamedByItsTypeAndCarriesItsKey)
{
    // Some types share a key, as UserProvisioningUnavailableException and
    // UserProvisioningFailedException do, so the name is checked as well to keep them apart.
    const struct {
        std::exception_ptr error;
        const char *name;
        const char *key;
    } cases[] = {
        {raised<AuthEmailNotVerifiedException>(), "AuthEmailNotVerifiedException", "verify_email_not_verified_yet"},
        {raised<AuthFirestorePermissionDeniedException>(), "AuthFirestorePermissionDeniedException",
         "login_error_firestore_permission_denied"},
        {raised<AuthFirestoreUnavailableException>(), "AuthFirestoreUnavailableException",
         "login_error_firestore_unavailable"},
        {raised<AuthUserInactiveException>(), "AuthUserInactiveException", "login_error_user_inactive"},
        {raised<AuthUserNotRegisteredException>(), "AuthUserNotRegisteredException", "login_error_user_not_registered"},
        {raised<AuthSessionMissingException>(), "AuthSessionMissingException", "verify_email_resend_error"},
        {raised<PasswordResetUnavailableException>(), "PasswordResetUnavailableException", "forgot_password_unavailable"},
        {raised<AccountDeletionUnavailableException>(), "AccountDeletionUnavailableException",
         "account_deletion_unavailable"},
        {raised<UserProvisioningUnavailableException>(), "UserProvisioningUnavailableException", "user_create_auth_error"},
        {raised<UserProvisioningFailedException>(), "UserProvisioningFailedException", "user_create_auth_error"},
        {raised<UserInactiveException>(), "UserInactiveException", "login_error_user_inactive"},
        {raised<TenantResolutionException>(), "TenantResolutionException", "login_error_user_not_registered"},
        {raised<TenantRegistrationException>(), "TenantRegistrationException", "sign_up_error_generic"},
        {raised<TenantBootstrapException>(), "TenantBootstrapException", "sign_up_error_generic"},
    };
    for (const auto &c : cases) {
        try {
            // An exception_ptr can only be inspected by rethrowing it; the catch by base reference
            // then proves that the type derives from AuthError.
            std::rethrow_exception(c.error);
        } catch (const AuthError &e) {
            EXPECT_STREQ(e.what(), c.name);
            EXPECT_EQ(e.translationKey(), QString::fromLatin1(c.key)) << c.name;
            EXPECT_FALSE(LabelTranslation::translate(e.translationKey()).isEmpty()) << c.name;
        } catch (...) {
            ADD_FAILURE() << c.name << " is no AuthError";
        }
    }
}

TEST(AuthErrorMessagesTest, EachSignInFailureHasItsMessage)
{
    // Set before the table, because t() translates while the rows are being built.
    LabelTranslation::setCurrentLanguage(QStringLiteral("en"));
    // Three codes share the invalid-credentials text, so it does not tell an unknown account from
    // a wrong password. Failures without a text of their own get the generic one plus a hint in
    // brackets: the back end or platform code, the exception's type name, or "unknown" for a
    // thrown value such as 42 that is no std::exception.
    const std::pair<std::exception_ptr, QString> cases[] = {
        {authCode("wrong-password"), t("login_error_invalid_credentials")},
        {authCode("user-not-found"), t("login_error_invalid_credentials")},
        {authCode("invalid-credential"), t("login_error_invalid_credentials")},
        {authCode("invalid-email"), t("invalid_email")},
        {authCode("user-disabled"), t("login_error_user_disabled")},
        {authCode("invalid-api-key"), t("login_error_firebase_config") + " (invalid-api-key)"},
        {authCode("keychain-error"), t("login_error_keychain")},
        {authCode("too-many-requests"), t("login_error_generic") + " (too-many-requests)"},
        {storeCode("unavailable"), t("login_error_firestore_unavailable")},
        {storeCode("permission-denied"), t("login_error_firestore_permission_denied")},
        {storeCode("aborted"), t("login_error_generic") + " (aborted)"},
        {platform("io", "Keychain locked"), t("login_error_keychain")},
        {platform("io", "broken"), t("login_error_generic") + " (io)"},
        {raised<AuthUserInactiveException>(), t("login_error_user_inactive")},
        {raised<AuthFirestorePermissionDeniedException>(), t("login_error_firestore_permission_denied")},
        {raised<AuthFirestoreUnavailableException>(), t("login_error_firestore_unavailable")},
        {raised<AuthUserNotRegisteredException>(), t("login_error_user_not_registered")},
        {raised<TimeoutException>(), t("login_error_timeout")},
        {raised<OperationTimeoutException>(), t("login_error_timeout")},
        // A failure of the feature that sign-in does not name reads as any unexpected one.
        {raised<AuthSessionMissingException>(),
         t("login_error_generic") + " (features::auth::AuthSessionMissingException)"},
        {std::make_exception_ptr(std::logic_error("x")), t("login_error_generic") + " (std::logic_error)"},
        {std::make_exception_ptr(42), t("login_error_generic") + " (unknown)"},
    };
    // The result is optional, and an empty one never equals a text, so this also fails when no
    // message comes back.
    for (const auto &[error, message] : cases)
        EXPECT_EQ(signInFailureMessage(error), message) << message.toStdString();
    // The blocking overlay and the verification page speak for these.
    EXPECT_FALSE(signInFailureMessage(raised<FirebaseConnectivityBlockedException>()).has_value());
    EXPECT_FALSE(signInFailureMessage(raised<AuthEmailNotVerifiedException>()).has_value());
}

TEST(AuthErrorMessagesTest, SignInLogsWhatItCannotName)
{
    // The rows with log lines are ones that end in the generic message; the recognised failures
    // stay silent. The log adds detail: std::logic_error("x") shows its type name to the user but
    // logs its text, x.
    const struct {
        std::exception_ptr error;
        QStringList lines;
    } cases[] = {
        {platform("io", "broken"), {QStringLiteral("Sign-in failed with platform error: PlatformException(io, broken)")}},
        {std::make_exception_ptr(std::logic_error("x")), {QStringLiteral("Sign-in failed with unexpected error: x")}},
        {std::make_exception_ptr(42), {QStringLiteral("Sign-in failed with unexpected error: unknown")}},
        {authCode("wrong-password"), {}},
        {raised<AuthUserNotRegisteredException>(), {}},
    };
    for (const auto &c : cases)
        EXPECT_EQ(debugLinesOf([&] { signInFailureMessage(c.error); }), c.lines);
}

TEST(AuthErrorMessagesTest, MapsEachSignUpFailureToItsKey)
{
    // Three account codes have a key of their own; the other rows, such as a network failure or a
    // full disk, fall back to sign_up_error_generic.
    const std::pair<std::exception_ptr, const char *> cases[] = {
        {authCode("invalid-email"), "invalid_email"},
        {authCode("email-already-in-use"), "sign_up_error_email_in_use"},
        {authCode("weak-password"), "sign_up_password_too_short"},
        {authCode("network-request-failed"), "sign_up_error_generic"},
        // The same code from the document store is no statement about the address.
        {storeCode("invalid-email"), "sign_up_error_generic"},
        {raised<TenantRegistrationException>(), "sign_up_error_generic"},
        {std::make_exception_ptr(std::runtime_error("disk full")), "sign_up_error_generic"},
    };
    for (const auto &[error, key] : cases)
        EXPECT_EQ(signUpFailureKey(error), QString::fromLatin1(key)) << key;
}

TEST(AuthErrorMessagesTest, MapsEachVerificationFailureToItsKey)
{
    // The exception type decides here: AuthFirestoreUnavailableException has its own key, yet a
    // raw "unavailable" from the document store falls back to verify_email_continue_error,
    // although sign-in gives both the same message.
    const std::pair<std::exception_ptr, const char *> cases[] = {
        {raised<AuthEmailNotVerifiedException>(), "verify_email_not_verified_yet"},
        {raised<AuthUserNotRegisteredException>(), "login_error_user_not_registered"},
        {raised<AuthFirestoreUnavailableException>(), "login_error_firestore_unavailable"},
        {raised<AuthFirestorePermissionDeniedException>(), "login_error_firestore_permission_denied"},
        // The page names only the four above; an inactive account reads as a failed continue.
        {raised<AuthUserInactiveException>(), "verify_email_continue_error"},
        {storeCode("unavailable"), "verify_email_continue_error"},
        {std::make_exception_ptr(std::runtime_error("timeout")), "verify_email_continue_error"},
    };
    for (const auto &[error, key] : cases)
        EXPECT_EQ(emailVerificationFailureKey(error), QString::fromLatin1(key)) << key;
}

TEST(AuthErrorMessagesTest, MapsEachPasswordResetFailureToItsKey)
{
    // An unknown account gets the same key as being offline, so the text does not tell whether the
    // account exists. Only PasswordResetUnavailableException stands apart.
    const std::pair<std::exception_ptr, const char *> cases[] = {
        {raised<PasswordResetUnavailableException>(), "forgot_password_unavailable"},
        {authCode("user-not-found"), "forgot_password_error_generic"},
        {raised<AuthSessionMissingException>(), "forgot_password_error_generic"},
        {std::make_exception_ptr(std::runtime_error("offline")), "forgot_password_error_generic"},
    };
    for (const auto &[error, key] : cases)
        EXPECT_EQ(passwordResetFailureKey(error), QString::fromLatin1(key)) << key;
}

} // namespace
