#pragma once

#include "features/features_namespace.h"

#include <QString>

#include <exception>
#include <optional>
#include <stdexcept>

namespace features::auth {

// The account feature's failures that one sentence says all about. Each one's text is its own
// type name (the error handler and the logs go by it) and each knows the translation key of the
// message that names it. A screen decides which of them it names; the others read as that
// screen's general failure.
//
// Failures that carry data of their own keep a file each: PlatformChannelException (the
// platform's code and message), RestoreCredentialsBackendException (the back end's message) and
// UserEditPolicyException (the reason, which has the key).
class AuthError : public std::runtime_error {
public:
    QString translationKey() const;

protected:
    AuthError(const char *typeName, const char *translationKey);

private:
    const char *translationKey_;
};

// The account still has to verify its e-mail address.
class AuthEmailNotVerifiedException : public AuthError {
public:
    static constexpr const char *kTranslationKey = "verify_email_not_verified_yet";
    AuthEmailNotVerifiedException() : AuthError("AuthEmailNotVerifiedException", kTranslationKey) {}
};

// Reading the tenant's data was refused.
class AuthFirestorePermissionDeniedException : public AuthError {
public:
    static constexpr const char *kTranslationKey = "login_error_firestore_permission_denied";
    AuthFirestorePermissionDeniedException() : AuthError("AuthFirestorePermissionDeniedException", kTranslationKey) {}
};

// The tenant's data could not be read: the back end was unavailable.
class AuthFirestoreUnavailableException : public AuthError {
public:
    static constexpr const char *kTranslationKey = "login_error_firestore_unavailable";
    AuthFirestoreUnavailableException() : AuthError("AuthFirestoreUnavailableException", kTranslationKey) {}
};

// The account's global user record marks it inactive.
class AuthUserInactiveException : public AuthError {
public:
    static constexpr const char *kTranslationKey = "login_error_user_inactive";
    AuthUserInactiveException() : AuthError("AuthUserInactiveException", kTranslationKey) {}
};

// The account has no uid or e-mail, or the tenant holds no user of that address.
class AuthUserNotRegisteredException : public AuthError {
public:
    static constexpr const char *kTranslationKey = "login_error_user_not_registered";
    AuthUserNotRegisteredException() : AuthError("AuthUserNotRegisteredException", kTranslationKey) {}
};

// An account operation needs a signed-in account and there is none. The only screen it reaches
// is the verification page's resend, which says the mail could not be sent.
class AuthSessionMissingException : public AuthError {
public:
    static constexpr const char *kTranslationKey = "verify_email_resend_error";
    AuthSessionMissingException() : AuthError("AuthSessionMissingException", kTranslationKey) {}
};

// Password reset needs the back end; the local-only mode has none.
class PasswordResetUnavailableException : public AuthError {
public:
    static constexpr const char *kTranslationKey = "forgot_password_unavailable";
    PasswordResetUnavailableException() : AuthError("PasswordResetUnavailableException", kTranslationKey) {}
};

// Account deletion needs the back end; the local-only mode has none.
class AccountDeletionUnavailableException : public AuthError {
public:
    static constexpr const char *kTranslationKey = "account_deletion_unavailable";
    AccountDeletionUnavailableException() : AuthError("AccountDeletionUnavailableException", kTranslationKey) {}
};

// The deletion function refused the caller as signed in to no account.
class AccountDeletionAuthException : public AuthError {
public:
    static constexpr const char *kTranslationKey = "account_deletion_error_generic";
    AccountDeletionAuthException() : AuthError("AccountDeletionAuthException", kTranslationKey) {}
};

// The deletion function failed for any other reason; nothing was confirmed deleted.
class AccountDeletionFailedException : public AuthError {
public:
    static constexpr const char *kTranslationKey = "account_deletion_error_generic";
    AccountDeletionFailedException() : AuthError("AccountDeletionFailedException", kTranslationKey) {}
};

// Staff accounts cannot be made without the back end (the local-only mode).
class UserProvisioningUnavailableException : public AuthError {
public:
    static constexpr const char *kTranslationKey = "user_create_auth_error";
    UserProvisioningUnavailableException() : AuthError("UserProvisioningUnavailableException", kTranslationKey) {}
};

// The back end made the account but gave no uid back.
class UserProvisioningFailedException : public AuthError {
public:
    static constexpr const char *kTranslationKey = "user_create_auth_error";
    UserProvisioningFailedException() : AuthError("UserProvisioningFailedException", kTranslationKey) {}
};

// The global user record says the account is deactivated. The session gate turns it into
// AuthUserInactiveException, so it reads the same.
class UserInactiveException : public AuthError {
public:
    static constexpr const char *kTranslationKey = AuthUserInactiveException::kTranslationKey;
    UserInactiveException() : AuthError("UserInactiveException", kTranslationKey) {}
};

// No tenant can be found or made for the account, or its uid or e-mail is empty. The session gate
// signs such an account out, and the sign-in then finds nobody registered.
class TenantResolutionException : public AuthError {
public:
    static constexpr const char *kTranslationKey = AuthUserNotRegisteredException::kTranslationKey;
    TenantResolutionException() : AuthError("TenantResolutionException", kTranslationKey) {}
};

// Sign-up got an empty e-mail, or the new account has no uid.
class TenantRegistrationException : public AuthError {
public:
    static constexpr const char *kTranslationKey = "sign_up_error_generic";
    TenantRegistrationException() : AuthError("TenantRegistrationException", kTranslationKey) {}
};

// A new tenant was asked for with an empty uid or e-mail; it reads as a failed sign-up.
class TenantBootstrapException : public AuthError {
public:
    static constexpr const char *kTranslationKey = TenantRegistrationException::kTranslationKey;
    TenantBootstrapException() : AuthError("TenantBootstrapException", kTranslationKey) {}
};

// A picked profile photo is no image the codecs can read. Refused before it is stored, so a
// stored photo always draws.
class UserProfilePhotoUndecodableException : public AuthError {
public:
    static constexpr const char *kTranslationKey = "profile_photo_upload_error";
    UserProfilePhotoUndecodableException() : AuthError("UserProfilePhotoUndecodableException", kTranslationKey) {}
};

// The prepared profile photo is over 750,000 bytes.
class UserProfilePhotoTooLargeException : public AuthError {
public:
    static constexpr const char *kTranslationKey = "profile_photo_upload_error";
    UserProfilePhotoTooLargeException() : AuthError("UserProfilePhotoTooLargeException", kTranslationKey) {}
};

// The translation key of `error` when it is one of the failures `Named`, which the screen asking
// names by their own message; nothing for any other failure.
template <class... Named>
std::optional<QString> namedFailureKey(const std::exception_ptr &error)
{
    try {
        std::rethrow_exception(error);
    } catch (const AuthError &e) {
        if ((... || (dynamic_cast<const Named *>(&e) != nullptr)))
            return e.translationKey();
    } catch (...) {
    }
    return std::nullopt;
}

} // namespace features::auth
