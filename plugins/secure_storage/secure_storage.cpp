#include "plugins/secure_storage/secure_storage.h"

#include "cloud/atomic_file.h"
#include "engine/plugin_registrar.h"
#include "plugins/api/channel_names.h"

#include <QCoroSignal>
#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QStandardPaths>
#include <qt6keychain/keychain.h>

#include <memory>
#include <stdexcept>

namespace plugins {

namespace {

bool keyringUnavailable(QKeychain::Error error)
{
    return error == QKeychain::NoBackendAvailable || error == QKeychain::NotImplemented
        || error == QKeychain::OtherError;
}

// The job is deleted later, not here: the coroutine resumes inside the job's own signal.
struct JobDeleter {
    void operator()(QKeychain::Job *job) const { job->deleteLater(); }
};
template <class Job>
using JobPtr = std::unique_ptr<Job, JobDeleter>;

template <class Job>
QCoro::Task<QKeychain::Error> runJob(Job *job)
{
    job->setAutoDelete(false);
    job->start();
    co_await qCoro(job, &QKeychain::Job::finished);
    co_return job->error();
}

} // namespace

SecureStorage::SecureStorage(QString serviceName, QString fallbackFile)
    : serviceName_(std::move(serviceName))
    , fallbackFile_(std::move(fallbackFile))
    , useFallback_(!keyringReachable())
{
    if (fallbackFile_.isEmpty())
        fallbackFile_ = QDir(QStandardPaths::writableLocation(QStandardPaths::AppDataLocation))
                            .filePath(QStringLiteral("secure_storage.json"));
}

bool SecureStorage::keyringReachable()
{
#if defined(Q_OS_LINUX) || defined(Q_OS_FREEBSD)
    return !qEnvironmentVariableIsEmpty("DBUS_SESSION_BUS_ADDRESS");
#else
    return true;
#endif
}

QCoro::Task<std::optional<QString>> SecureStorage::read(QString key)
{
    if (!useFallback_) {
        JobPtr<QKeychain::ReadPasswordJob> job(new QKeychain::ReadPasswordJob(serviceName_));
        job->setKey(key);
        const auto error = co_await runJob(job.get());
        if (error == QKeychain::NoError)
            co_return job->textData();
        if (!keyringUnavailable(error) && error != QKeychain::EntryNotFound)
            throw std::runtime_error("Secure storage read failed");
        if (keyringUnavailable(error))
            useFallback_ = true;
        // A value written while no keyring was running is still in the file.
    }
    co_return readFallback(key);
}

QCoro::Task<void> SecureStorage::write(QString key, QString value)
{
    if (!useFallback_) {
        JobPtr<QKeychain::WritePasswordJob> job(new QKeychain::WritePasswordJob(serviceName_));
        job->setKey(key);
        job->setTextData(value);
        const auto error = co_await runJob(job.get());
        if (error == QKeychain::NoError) {
            if (readFallback(key))
                writeFallback(key, std::nullopt);
            co_return;
        }
        if (!keyringUnavailable(error))
            throw std::runtime_error("Secure storage write failed");
        useFallback_ = true;
    }
    writeFallback(key, value);
}

QCoro::Task<void> SecureStorage::remove(QString key)
{
    if (!useFallback_) {
        JobPtr<QKeychain::DeletePasswordJob> job(new QKeychain::DeletePasswordJob(serviceName_));
        job->setKey(key);
        const auto error = co_await runJob(job.get());
        if (error != QKeychain::NoError && error != QKeychain::EntryNotFound
            && !keyringUnavailable(error))
            throw std::runtime_error("Secure storage delete failed");
        if (keyringUnavailable(error))
            useFallback_ = true;
    }
    if (readFallback(key))
        writeFallback(key, std::nullopt);
}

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
    if (it == values.constEnd() || !it->isString())
        return std::nullopt;
    return it->toString();
}

void SecureStorage::writeFallback(const QString &key, const std::optional<QString> &value)
{
    std::lock_guard lock(fileMutex_);
    QJsonObject values = loadFallback();
    if (value)
        values.insert(key, *value);
    else
        values.remove(key);

    const QFileInfo info(fallbackFile_);
    QDir().mkpath(info.absolutePath());
    QFile::setPermissions(info.absolutePath(),
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    // The temporary file is restricted before a single byte of secret goes into it.
    const QString failure = cloud::AtomicFile::write(fallbackFile_, QJsonDocument(values).toJson(QJsonDocument::Compact),
                                                     QFileDevice::ReadOwner | QFileDevice::WriteOwner);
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
