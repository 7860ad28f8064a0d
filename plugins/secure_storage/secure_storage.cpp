/*
 * Keeps secrets in the system keyring and turns to a JSON file when no keyring answers.
 * useFallback_ is set at construction and can later go from false to true but not back, so an
 * object that once found the keyring unavailable stays with the file. While the keyring is in use,
 * the file counts as the older copy: a read falls through to it, a successful write drops the key
 * from it, and a removal clears both. Failures reach the awaiting caller as std::runtime_error.
 */
#include "plugins/secure_storage/secure_storage.h"

#include "cloud/atomic_file.h"
#include "cloud/deferred_module.h"
#include "engine/plugin_registrar.h"
#include "plugins/api/channel_names.h"
#include "plugins/secure_storage/keychain_store.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QStandardPaths>

#include <stdexcept>

namespace plugins {

SecureStorage::SecureStorage(QString serviceName, QString fallbackFile, QByteArray keychainModule)
    : serviceName_(std::move(serviceName))
    , fallbackFile_(std::move(fallbackFile))
    , keychainModule_(std::move(keychainModule))
    , useFallback_(!keyringReachable())
{
    if (fallbackFile_.isEmpty())
        fallbackFile_ = QDir(QStandardPaths::writableLocation(QStandardPaths::AppDataLocation))
                            .filePath(QStringLiteral("secure_storage.json"));
}

bool SecureStorage::keyringReachable()
{
#if defined(Q_OS_LINUX) || defined(Q_OS_FREEBSD)
    // An unset variable and an empty one both count as no session bus.
    return !qEnvironmentVariableIsEmpty("DBUS_SESSION_BUS_ADDRESS");
#else
    // Taken as reachable here; if the first job then reports unavailable, the object still
    // switches to the file.
    return true;
#endif
}

// Without the keyring's library a running keyring cannot be asked. That is a failure, not a
// missing keyring: falling back to the file would hide what the keyring holds.
KeychainStore *SecureStorage::keychain() const
{
    // The name must match the exported C function in keychain_store_module.cpp letter for letter,
    // since it is given as text and the compiler cannot check it.
    return cloud::DeferredModule::interface<KeychainStore>(keychainModule_.constData(),
                                                           "korvaline_keychain_store_api");
}

QCoro::Task<std::optional<QString>> SecureStorage::read(QString key)
{
    if (!useFallback_) {
        KeychainStore *store = keychain();
        if (!store)
            throw std::runtime_error("Secure storage read failed");
        const KeychainStore::ReadResult result = co_await store->read(serviceName_, key);
        if (result.outcome == KeychainStore::Outcome::ok)
            co_return result.text;
        if (result.outcome == KeychainStore::Outcome::failed)
            throw std::runtime_error("Secure storage read failed");
        // entryNotFound passes both checks above and goes on to the file without setting
        // useFallback_, so later calls still ask the keyring.
        if (result.outcome == KeychainStore::Outcome::unavailable)
            useFallback_ = true;
        // A value written while no keyring was running is still in the file.
    }
    co_return readFallback(key);
}

QCoro::Task<void> SecureStorage::write(QString key, QString value)
{
    if (!useFallback_) {
        KeychainStore *store = keychain();
        if (!store)
            throw std::runtime_error("Secure storage write failed");
        const KeychainStore::Outcome outcome = co_await store->write(serviceName_, key, value);
        if (outcome == KeychainStore::Outcome::ok) {
            // The keyring now holds the newest value. A copy left in the file could come back as
            // an outdated secret once the keyring no longer has the key. Looking first avoids
            // rewriting the file for a key it does not hold.
            if (readFallback(key))
                writeFallback(key, std::nullopt);
            co_return;
        }
        // Unlike in read and remove, entryNotFound is an error here as well.
        if (outcome != KeychainStore::Outcome::unavailable)
            throw std::runtime_error("Secure storage write failed");
        useFallback_ = true;
    }
    writeFallback(key, value);
}

QCoro::Task<void> SecureStorage::remove(QString key)
{
    if (!useFallback_) {
        KeychainStore *store = keychain();
        if (!store)
            throw std::runtime_error("Secure storage delete failed");
        const KeychainStore::Outcome outcome = co_await store->remove(serviceName_, key);
        // entryNotFound is no error: the keyring has nothing to delete, but the file may still
        // hold the key and is cleared below.
        if (outcome == KeychainStore::Outcome::failed)
            throw std::runtime_error("Secure storage delete failed");
        if (outcome == KeychainStore::Outcome::unavailable)
            useFallback_ = true;
    }
    if (readFallback(key))
        writeFallback(key, std::nullopt);
}

// Takes no lock itself. readFallback and writeFallback hold fileMutex_ around the call, and
// locking it again here would lock a std::mutex twice on one thread.
QJsonObject SecureStorage::loadFallback() const
{
    QFile file(fallbackFile_);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QJsonParseError error{};
    const auto document = QJsonDocument::fromJson(file.readAll(), &error);
    if (error.error != QJsonParseError::NoError || !document.isObject()) {
        // Never overwrite what cannot be read: the caller fails instead of silently losing the
        // device's identity.
        throw std::runtime_error("Secure storage file is unreadable");
    }
    return document.object();
}

std::optional<QString> SecureStorage::readFallback(const QString &key) const
{
    std::lock_guard lock(fileMutex_);
    const QJsonObject values = loadFallback();
    const auto it = values.constFind(key);
    // An entry that is not a JSON string counts as absent.
    if (it == values.constEnd() || !it->isString())
        return std::nullopt;
    return it->toString();
}

void SecureStorage::writeFallback(const QString &key, const std::optional<QString> &value)
{
    // The lock spans load, change and save. Otherwise two threads could both load the old object,
    // and the later save would drop the other's key.
    std::lock_guard lock(fileMutex_);
    QJsonObject values = loadFallback();
    if (value)
        values.insert(key, *value);
    else
        values.remove(key);

    const QFileInfo info(fallbackFile_);
    QDir().mkpath(info.absolutePath());
    // This applies to a folder that already existed too, so whichever folder holds fallbackFile_
    // is set to owner-only on each write.
    QFile::setPermissions(info.absolutePath(),
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    // The temporary file is restricted before a single byte of secret goes into it.
    const QString failure = cloud::AtomicFile::write(fallbackFile_, QJsonDocument(values).toJson(QJsonDocument::Compact),
                                                     QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    // An empty string means success; other text is the reason and goes into the exception.
    if (!failure.isEmpty())
        throw std::runtime_error(QString(QStringLiteral("Secure storage file cannot be written: ") + failure).toStdString());
}

} // namespace plugins

void RegisterSecureStoragePlugin(engine::PluginRegistrar *registrar)
{
    registrar->channels().serve<plugins::SecureStorageChannel>(
        QString::fromLatin1(plugins::channels::kSecureStorage),
        std::make_shared<plugins::SecureStorage>());
}
