#pragma once

#include "plugins/api/secure_storage_channel.h"
#include "plugins/secure_storage/secure_storage_export.h"

#include <QByteArray>
#include <QJsonObject>
#include <QString>

#include <mutex>
#include <optional>

namespace engine {
class PluginRegistrar;
}

namespace plugins {

class KeychainStore;

// The system keyring when one is running; otherwise a file only its owner can read, so a device
// without a keyring (a bare desktop session, a build machine) still keeps its identity.
class KORVALINE_SECURE_STORAGE_PLUGIN_EXPORT SecureStorage : public SecureStorageChannel {
public:
    // `fallbackFile` empty: "secure_storage.json" in the application's data folder.
    // `keychainModule`: the file of the library that runs the keyring's jobs.
    explicit SecureStorage(QString serviceName = QStringLiteral("korvaline"),
                           QString fallbackFile = {},
                           QByteArray keychainModule = QByteArrayLiteral("libkorvaline_keychain_store.so"));

    QCoro::Task<std::optional<QString>> read(QString key) override;
    QCoro::Task<void> write(QString key, QString value) override;
    QCoro::Task<void> remove(QString key) override;

    const QString &fallbackFile() const noexcept { return fallbackFile_; }
    bool usingFallback() const noexcept { return useFallback_; }

    // The keyring is skipped when no session bus exists: asking would only wait for a time-out.
    static bool keyringReachable();

private:
    // Null when the library cannot be loaded (the loader logs why).
    KeychainStore *keychain() const;
    std::optional<QString> readFallback(const QString &key) const;
    void writeFallback(const QString &key, const std::optional<QString> &value);
    QJsonObject loadFallback() const;

    QString serviceName_;
    QString fallbackFile_;
    QByteArray keychainModule_;
    bool useFallback_;
    mutable std::mutex fileMutex_;
};

} // namespace plugins

extern "C" KORVALINE_SECURE_STORAGE_PLUGIN_EXPORT void RegisterSecureStoragePlugin(engine::PluginRegistrar *registrar);
