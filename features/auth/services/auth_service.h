#pragma once

#include "cloud/accounts/auth_user.h"
#include "features/features_namespace.h"

#include <QCoroTask>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

namespace cloud {
class AccountClient;
}

namespace features::auth {

// The one place where the application talks to the back end's authentication for the signed-in
// person. Process-wide, made on first use, in the local-only mode too: there nobody is signed
// in and no call reaches the back end.
class AuthService {
public:
    static AuthService &instance();
    static void resetForTesting();

    // The authentication client of the default app; null in the local-only mode.
    std::shared_ptr<cloud::AccountClient> client() const;

    std::optional<cloud::AuthUser> currentFirebaseUser() const;
    // False without a current user; else its verified flag as last loaded.
    bool isCurrentUserEmailVerified() const;
    // The signed-in account is `uid`, its address is `normalizedEmail` and the back end has
    // verified that the person owns it.
    bool isVerifiedAccount(const QString &uid, const QString &normalizedEmail) const;

    // Re-reads the current account under a 10-second limit (TimeoutException when it passes).
    // Without a current user it returns at once; "no-current-user" is not an error here.
    QCoro::Task<void> reloadCurrentUser();

    // The e-mail is trimmed, the password is sent as typed.
    QCoro::Task<cloud::AuthUser> signInWithEmailAndPassword(QString email, QString password);
    QCoro::Task<cloud::AuthUser> createUserWithEmailAndPassword(QString email, QString password);
    QCoro::Task<cloud::AuthUser> signInWithCustomToken(QString token);

    // AuthSessionMissingException without a current user.
    QCoro::Task<void> sendEmailVerification();
    // PasswordResetUnavailableException in the local-only mode.
    QCoro::Task<void> sendPasswordResetEmail(QString email);
    // AuthSessionMissingException without a current user.
    QCoro::Task<void> reauthenticateWithPassword(QString email, QString password);
    QCoro::Task<void> updatePassword(QString newPassword);
    // Nothing in the local-only mode.
    QCoro::Task<void> signOut();
    // Removes the signed-in account itself (a sign-up that could not be completed).
    QCoro::Task<void> deleteCurrentUser();

    // Tests: stands in for the back end's answer to a reload, so one that never comes can be
    // played; null restores the real one.
    void setReloadForTesting(std::function<QCoro::Task<void>()> reload) { reloadForTesting_ = std::move(reload); }

private:
    AuthService() = default;

    std::shared_ptr<cloud::AccountClient> requireClient() const;
    // Runs `call`; after a "keychain-error" that the keychain recovery clears, signs out and
    // runs it once more.
    QCoro::Task<cloud::AuthUser> withKeychainRecovery(std::function<QCoro::Task<cloud::AuthUser>()> call);

    std::function<QCoro::Task<void>()> reloadForTesting_;
};

} // namespace features::auth
