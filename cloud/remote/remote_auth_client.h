#pragma once

#include "cloud/accounts/auth_user.h"
#include "cloud/cloud_export.h"
#include "cloud/remote/backend_connection.h"

#include <QCoroTask>
#include <QString>

#include <memory>

namespace cloud {

// The account calls of the firm's server (the "auth.*" ops), over the app's connection. It keeps
// no state: AccountClient holds the sign-in and decides what a reply means for it. Failures are
// BackEndException with plugin "accounts" and the server's code.
class KORVALINE_CLOUD_EXPORT RemoteAuthClient {
public:
    // A sign-in as the server hands it out. An empty refresh token keeps the one held before.
    struct Session {
        AuthUser user;
        QString idToken;
        qint64 idTokenExpiresAtMs = 0;
        QString refreshToken;
    };

    explicit RemoteAuthClient(std::shared_ptr<BackendConnection> connection);

    const std::shared_ptr<BackendConnection> &connection() const { return connection_; }

    QCoro::Task<Session> signUp(QString email, QString password);
    QCoro::Task<Session> signIn(QString email, QString password);
    QCoro::Task<Session> signInWithCustomToken(QString token);
    QCoro::Task<Session> refresh(QString refreshToken);
    QCoro::Task<void> signOut(QString refreshToken);
    QCoro::Task<AuthUser> reload();
    QCoro::Task<Session> reauthenticate(QString email, QString password);
    QCoro::Task<Session> updatePassword(QString newPassword);
    QCoro::Task<void> deleteUser();
    QCoro::Task<void> sendEmailVerification();
    QCoro::Task<void> sendPasswordReset(QString email);
    QCoro::Task<void> applyActionCode(QString code);
    QCoro::Task<QString> verifyPasswordResetCode(QString code);
    QCoro::Task<void> confirmPasswordReset(QString code, QString newPassword);

private:
    QCoro::Task<QJsonObject> call(const char *op, QJsonObject fields);
    QCoro::Task<Session> session(const char *op, QJsonObject fields);
    // The bodies are made by the callers, outside any coroutine (GCC 12 cannot compile a braced
    // QJsonObject inside one).
    QCoro::Task<void> done(const char *op, QJsonObject fields);
    QCoro::Task<QString> text(const char *op, QJsonObject fields, QString key);

    std::shared_ptr<BackendConnection> connection_;
};

} // namespace cloud
