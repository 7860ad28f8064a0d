/*
 * Runs registration and sign-in as pairs of calls: a begin call yields a challenge, and the
 * matching complete call sends its id back with the credential's response. Requests are built as
 * maps and go through call_, and answers that carry data are checked before they are handed on.
 * The constructor gives call_ a function that throws MissingPluginException, so each of the four
 * operations ends with that exception at its first await.
 */
#include "features/auth/services/restore_credentials_backend.h"
#include "features/features_namespace.h"

#include "engine/missing_plugin_exception.h"
#include "features/auth/services/restore_credentials_backend_exception.h"
#include "plugins/api/channel_names.h"

namespace features::auth {

RestoreCredentialsBackend &RestoreCredentialsBackend::instance()
{
    static RestoreCredentialsBackend backend;
    return backend;
}

RestoreCredentialsBackend::RestoreCredentialsBackend()
    : call_([](QString, QVariantMap) -> QCoro::Task<QVariantMap> {
        throw engine::MissingPluginException(QString::fromLatin1(plugins::channels::kCloudFunctions));
        // Never reached, but its presence makes the lambda a coroutine: the exception is then kept
        // in the task and comes out at the co_await instead of at the call itself.
        co_return QVariantMap();
    })
{
}

RestoreCredentialsBackend::Challenge RestoreCredentialsBackend::readChallenge(const QVariantMap &result)
{
    const QVariant id = result.value(QStringLiteral("challengeId"));
    const QVariant options = result.value(QStringLiteral("optionsJson"));
    // The types are compared because QVariant::toString converts silently: a numeric challengeId
    // of 42 would otherwise pass as the text "42". Missing keys give an invalid QVariant and fail
    // the same test.
    if (id.typeId() != QMetaType::QString || options.typeId() != QMetaType::QString || id.toString().isEmpty()
        || options.toString().isEmpty())
        throw RestoreCredentialsBackendException(QStringLiteral("Invalid restore credential options response"));
    return Challenge{id.toString(), options.toString()};
}

QCoro::Task<RestoreCredentialsBackend::Challenge> RestoreCredentialsBackend::beginRegistration(QString displayName,
                                                                                              QString email,
                                                                                              QString origin)
{
    QVariantMap data;
    data.insert(QStringLiteral("origin"), origin);
    data.insert(QStringLiteral("email"), email);
    // An empty name leaves the key out altogether instead of sending an empty text.
    if (!displayName.isEmpty())
        data.insert(QStringLiteral("displayName"), displayName);
    co_return readChallenge(co_await call_(QStringLiteral("beginRestoreCredentialRegistration"), data));
}

QCoro::Task<void> RestoreCredentialsBackend::completeRegistration(QString challengeId, QString origin,
                                                                  QString responseJson)
{
    QVariantMap data;
    data.insert(QStringLiteral("origin"), origin);
    data.insert(QStringLiteral("challengeId"), challengeId);
    data.insert(QStringLiteral("responseJson"), responseJson);
    // The result map is dropped: returning without an exception is the only sign of success.
    co_await call_(QStringLiteral("completeRestoreCredentialRegistration"), data);
}

QCoro::Task<RestoreCredentialsBackend::Challenge> RestoreCredentialsBackend::beginSignIn(QString origin)
{
    QVariantMap data;
    data.insert(QStringLiteral("origin"), origin);
    co_return readChallenge(co_await call_(QStringLiteral("beginRestoreCredentialSignIn"), data));
}

QCoro::Task<QString> RestoreCredentialsBackend::completeSignIn(QString challengeId, QString origin,
                                                               QString responseJson)
{
    QVariantMap data;
    data.insert(QStringLiteral("origin"), origin);
    data.insert(QStringLiteral("challengeId"), challengeId);
    data.insert(QStringLiteral("responseJson"), responseJson);
    const QVariantMap result = co_await call_(QStringLiteral("completeRestoreCredentialSignIn"), data);
    const QVariant token = result.value(QStringLiteral("customToken"));
    // Checked here so that an unusable answer is reported as a back-end fault and not later as a
    // failed sign-in with an empty token.
    if (token.typeId() != QMetaType::QString || token.toString().isEmpty())
        throw RestoreCredentialsBackendException(QStringLiteral("customToken missing from restore sign-in response"));
    co_return token.toString();
}

} // namespace features::auth
