/*
 * Turns account operations into requests on a shared connection and decodes the JSON replies. Most
 * public methods are plain functions that build a body and pass it to session, done or text, which
 * differ only in what they take from the reply; reload decodes a bare user itself. All of them go
 * through call, so a refusal or lost connection reaches the awaiting caller as the exception that
 * request threw. A Session is only returned: its ID token is not set on the connection here.
 */
#include "cloud/remote/remote_auth_client.h"

#include "cloud/remote/wire_protocol.h"

namespace cloud {

namespace {

const QString kPlugin = QStringLiteral("accounts");

// Request bodies are built outside the coroutines: GCC 12 cannot compile a braced QJsonObject
// inside one.
QJsonObject fields(std::initializer_list<std::pair<const char *, QString>> values)
{
    // Values are strings only, and a key given twice keeps its last value.
    QJsonObject out;
    for (const auto &[key, value] : values)
        out.insert(QString::fromLatin1(key), value);
    return out;
}

AuthUser decodeUser(const QJsonValue &json)
{
    // Missing or mistyped fields become empty strings and false instead of an error, so
    // decodeSession can detect an absent account by its empty uid.
    const QJsonObject user = json.toObject();
    return AuthUser{user.value(QStringLiteral("uid")).toString(), user.value(QStringLiteral("email")).toString(),
                    user.value(QStringLiteral("emailVerified")).toBool()};
}

RemoteAuthClient::Session decodeSession(const QJsonObject &reply)
{
    RemoteAuthClient::Session session;
    session.user = decodeUser(reply.value(QStringLiteral("user")));
    session.idToken = reply.value(QStringLiteral("idToken")).toString();
    // JSON numbers are doubles, which hold whole milliseconds exactly up to 2^53; a time such as
    // 1700000000000 survives the cast unchanged. A missing field gives 0.
    session.idTokenExpiresAtMs = qint64(reply.value(QStringLiteral("idTokenExpiresAtMs")).toDouble());
    session.refreshToken = reply.value(QStringLiteral("refreshToken")).toString();
    // A reply without an account or a token is no sign-in, whatever else it says.
    if (session.user.uid.isEmpty() || session.idToken.isEmpty())
        throw BackEndException(kPlugin, QStringLiteral("internal"), QStringLiteral("The server's answer holds no sign-in."));
    return session;
}

} // namespace

RemoteAuthClient::RemoteAuthClient(std::shared_ptr<BackendConnection> connection)
    : connection_(std::move(connection))
{
}

QCoro::Task<QJsonObject> RemoteAuthClient::call(const char *op, QJsonObject body)
{
    // The coroutine holds its own reference, so the connection outlives the wait even if this
    // client is destroyed meanwhile; nothing after the wait touches the client.
    const std::shared_ptr<BackendConnection> connection = connection_;
    co_return co_await connection->request(kPlugin, QString::fromLatin1(op), std::move(body));
}

QCoro::Task<RemoteAuthClient::Session> RemoteAuthClient::session(const char *op, QJsonObject body)
{
    const QJsonObject reply = co_await call(op, std::move(body));
    co_return decodeSession(reply);
}

QCoro::Task<void> RemoteAuthClient::done(const char *op, QJsonObject body)
{
    // The reply's content is dropped: returning without an exception is the whole result.
    co_await call(op, std::move(body));
}

QCoro::Task<QString> RemoteAuthClient::text(const char *op, QJsonObject body, QString key)
{
    const QJsonObject reply = co_await call(op, std::move(body));
    // A reply without the key, or with a value that is not a string, gives an empty string, not an
    // exception.
    co_return reply.value(key).toString();
}

QCoro::Task<RemoteAuthClient::Session> RemoteAuthClient::signUp(QString email, QString password)
{
    return session(wire::kOpAuthSignUp, fields({{"email", email}, {"password", password}}));
}

QCoro::Task<RemoteAuthClient::Session> RemoteAuthClient::signIn(QString email, QString password)
{
    return session(wire::kOpAuthSignIn, fields({{"email", email}, {"password", password}}));
}

QCoro::Task<RemoteAuthClient::Session> RemoteAuthClient::signInWithCustomToken(QString token)
{
    return session(wire::kOpAuthSignInWithCustomToken, fields({{"token", token}}));
}

QCoro::Task<RemoteAuthClient::Session> RemoteAuthClient::refresh(QString refreshToken)
{
    return session(wire::kOpAuthRefresh, fields({{"refreshToken", refreshToken}}));
}

QCoro::Task<void> RemoteAuthClient::signOut(QString refreshToken)
{
    return done(wire::kOpAuthSignOut, fields({{"refreshToken", refreshToken}}));
}

QCoro::Task<AuthUser> RemoteAuthClient::reload()
{
    // The body names no account, and the reply needs no token, so this bypasses decodeSession.
    const QJsonObject reply = co_await call(wire::kOpAuthReload, QJsonObject());
    co_return decodeUser(reply.value(QStringLiteral("user")));
}

QCoro::Task<RemoteAuthClient::Session> RemoteAuthClient::reauthenticate(QString email, QString password)
{
    return session(wire::kOpAuthReauthenticate, fields({{"email", email}, {"password", password}}));
}

QCoro::Task<RemoteAuthClient::Session> RemoteAuthClient::updatePassword(QString newPassword)
{
    // The reply must carry a user and an ID token like a sign-in; a bare acknowledgement would
    // make decodeSession throw "internal".
    return session(wire::kOpAuthUpdatePassword, fields({{"newPassword", newPassword}}));
}

QCoro::Task<void> RemoteAuthClient::deleteUser()
{
    return done(wire::kOpAuthDeleteUser, QJsonObject());
}

QCoro::Task<void> RemoteAuthClient::sendEmailVerification()
{
    return done(wire::kOpAuthSendEmailVerification, QJsonObject());
}

QCoro::Task<void> RemoteAuthClient::sendPasswordReset(QString email)
{
    return done(wire::kOpAuthSendPasswordReset, fields({{"email", email}}));
}

QCoro::Task<void> RemoteAuthClient::applyActionCode(QString code)
{
    return done(wire::kOpAuthApplyActionCode, fields({{"code", code}}));
}

QCoro::Task<QString> RemoteAuthClient::verifyPasswordResetCode(QString code)
{
    return text(wire::kOpAuthVerifyPasswordResetCode, fields({{"code", code}}), QStringLiteral("email"));
}

QCoro::Task<void> RemoteAuthClient::confirmPasswordReset(QString code, QString newPassword)
{
    return done(wire::kOpAuthConfirmPasswordReset, fields({{"code", code}, {"newPassword", newPassword}}));
}

} // namespace cloud
