/*
 * Signs in with a stored restore credential, registers one after a sign-in, and clears it again.
 * Both exchanges have the same shape: get the origin, begin at the back end, pass the challenge's
 * options to the native channel, then complete at the back end with the channel's answer. Each
 * operation asks isSupported before it touches the channel, and platformSupported_ is fixed to
 * false here, so those exchanges stop at that gate. Two local preferences, a flag and a uid,
 * remember for whom a credential was registered.
 */
#include "features/auth/services/restore_credentials_service.h"
#include "features/features_namespace.h"

#include "core/firebase/firebase_bootstrap.h"
#include "core/stores/local_preferences.h"
#include "engine/channel_registry.h"
#include "features/auth/domain/auth_constants.h"
#include "features/auth/services/auth_service.h"
#include "features/auth/services/platform_channel_exception.h"
#include "features/auth/services/restore_credentials_backend.h"
#include "features/auth/services/restore_credentials_channel.h"
#include "plugins/api/channel_names.h"

#include <QDebug>

namespace features::auth {

namespace {

// Looked up at each use and not kept, so the registry's state at that moment decides.
std::shared_ptr<RestoreCredentialsChannel> channel()
{
    return engine::ChannelRegistry::instance().lookup<RestoreCredentialsChannel>(
        QString::fromLatin1(plugins::channels::kRestoreCredentials));
}

// Rethrows the stored exception to get its type back. PlatformChannelException has to be caught
// before std::exception, its base, or the log would show the combined "PlatformException(code,
// message)" form instead of the bare message.
QString describe(std::exception_ptr error)
{
    try {
        std::rethrow_exception(error);
    } catch (const PlatformChannelException &e) {
        return e.message();
    } catch (const std::exception &e) {
        return QString::fromUtf8(e.what());
    } catch (...) {
        return QStringLiteral("unknown error");
    }
}

} // namespace

RestoreCredentialsService &RestoreCredentialsService::instance()
{
    static RestoreCredentialsService service;
    return service;
}

// The desktop's credential store offers no restore credentials.
RestoreCredentialsService::RestoreCredentialsService()
    : platformSupported_(false)
{
}

QCoro::Task<bool> RestoreCredentialsService::isSupported()
{
    // The platform flag is tested first, so that on an unsupported platform neither the bootstrap
    // state nor the channel is consulted.
    if (!platformSupported_ || !FirebaseBootstrap::isInitialized())
        co_return false;
    try {
        const std::optional<bool> answer = co_await channel()->isSupported();
        co_return answer.value_or(false);
    } catch (...) {
        co_return false;
    }
}

// A failing call, no answer and an empty answer all become nullopt, on which both exchanges end
// quietly, before any back-end call.
QCoro::Task<std::optional<QString>> RestoreCredentialsService::origin()
{
    try {
        const std::optional<QString> answer = co_await channel()->getApkKeyHashOrigin();
        if (answer && !answer->isEmpty())
            co_return answer;
    } catch (...) {
    }
    co_return std::nullopt;
}

QCoro::Task<bool> RestoreCredentialsService::tryRestoreSignIn()
{
    const bool supported = co_await isSupported();
    if (!supported)
        co_return false;
    // An account that is already signed in counts as success, and the stored credential is left
    // unused.
    if (AuthService::instance().currentFirebaseUser())
        co_return true;
    std::exception_ptr failure;
    try {
        const std::optional<QString> from = co_await origin();
        if (!from)
            co_return false;
        const auto challenge = co_await RestoreCredentialsBackend::instance().beginSignIn(*from);
        const std::optional<QString> answer = co_await channel()->getRestoreCredential(challenge.optionsJson);
        // Having no credential stored is an ordinary outcome, so it ends without a log line.
        if (!answer || answer->isEmpty())
            co_return false;
        const QString token =
            co_await RestoreCredentialsBackend::instance().completeSignIn(challenge.challengeId, *from, *answer);
        co_await AuthService::instance().signInWithCustomToken(token);
        // Success is judged by the account now present, not merely by the sign-in call having
        // returned.
        co_return AuthService::instance().currentFirebaseUser().has_value();
    } catch (...) {
        failure = std::current_exception();
    }
    qDebug().noquote() << "Restore credential sign-in skipped: " + describe(failure);
    co_return false;
}

QCoro::Task<void> RestoreCredentialsService::ensureRestoreCredentialSynced(QString uid, QString displayName,
                                                                           QString email)
{
    const bool supported = co_await isSupported();
    if (!supported)
        co_return;
    LocalPreferences &prefs = LocalPreferences::instance();
    const QString flagKey = QString::fromLatin1(AuthConstants::kHasSyncedRestoreCredentialKey);
    const QString uidKey = QString::fromLatin1(AuthConstants::kHasSyncedRestoreCredentialUidKey);
    // Both entries must match. After a sync for uid "A", a sign-in as "B" finds the flag set but
    // another uid, and so registers again.
    if (prefs.getBool(flagKey).value_or(false) && prefs.getString(uidKey) == uid)
        co_return;
    // Writes the two entries in one call, since the check above counts them only together.
    const auto markRegistered = [&] {
        prefs.setValues({{flagKey, QJsonValue(true)}, {uidKey, QJsonValue(uid)}});
    };
    // Filled by either handler below, so that both kinds of failure share the one log line at the
    // end.
    std::exception_ptr failure;
    try {
        const std::optional<QString> from = co_await origin();
        if (!from)
            co_return;
        const auto challenge =
            co_await RestoreCredentialsBackend::instance().beginRegistration(displayName, email, *from);
        const std::optional<QString> answer = co_await channel()->createRestoreCredential(challenge.optionsJson);
        if (!answer || answer->isEmpty())
            co_return;
        co_await RestoreCredentialsBackend::instance().completeRegistration(challenge.challengeId, *from, *answer);
        // Set only once the back end has accepted the response: a failure in any earlier step
        // leaves the entries as they were, and the next sync tries again.
        markRegistered();
        co_return;
    } catch (const PlatformChannelException &e) {
        // The credential is already there, so this counts as registered and later syncs for the
        // same uid return early. Other codes are logged and leave the entries untouched.
        if (e.code() == QLatin1String("already_exists")) {
            markRegistered();
            co_return;
        }
        failure = std::current_exception();
    } catch (...) {
        failure = std::current_exception();
    }
    qDebug().noquote() << "Restore credential sync skipped: " + describe(failure);
}

QCoro::Task<void> RestoreCredentialsService::clearRestoreCredential()
{
    bool supported = false;
    if (platformSupported_)
        supported = co_await isSupported();
    if (supported) {
        std::exception_ptr failure;
        try {
            co_await channel()->clearRestoreCredential();
        } catch (...) {
            failure = std::current_exception();
        }
        if (failure)
            qDebug().noquote() << "Restore credential clear skipped: " + describe(failure);
    }
    // Runs whether or not the store was supported or its clearing succeeded. With the entries
    // gone, the next sync cannot take the early return and registers afresh.
    try {
        LocalPreferences::instance().remove(QStringList{QString::fromLatin1(AuthConstants::kHasSyncedRestoreCredentialKey),
                                                        QString::fromLatin1(AuthConstants::kHasSyncedRestoreCredentialUidKey)});
    } catch (const std::exception &e) {
        // A sign-out never fails for its bookkeeping; the entries are rewritten on the next sync.
        qDebug().noquote() << "Restore credential clear skipped: " + QString::fromUtf8(e.what());
    }
}

} // namespace features::auth
