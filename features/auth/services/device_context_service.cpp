/*
 * Assembles the device's description from three sources: the identity service for the id, a
 * replaceable function for name and system, and the version service. Nothing is cached here, so
 * each collection asks them all again. The identity service is used without a null check and must
 * be given.
 */
#include "features/auth/services/device_context_service.h"
#include "features/features_namespace.h"

#include "core/services/app_version_service.h"

#include <QSysInfo>

#ifdef Q_OS_WIN
#include <QSettings>
#endif

namespace features::auth {

DeviceContextService::DeviceContextService(std::shared_ptr<DeviceIdentityService> identity, MetadataSource metadata)
    : identity_(std::move(identity))
    , metadata_(std::move(metadata))
{
    // An empty source is replaced here once, so `collect` can call it without testing.
    if (!metadata_)
        metadata_ = &DeviceContextService::systemMetadata;
}

QCoro::Task<SessionDeviceContext> DeviceContextService::collect()
{
    SessionDeviceContext context;
    // Awaited first; if it throws, no partly filled context is returned.
    context.deviceId = co_await identity_->getDeviceId();
    const Metadata metadata = metadata_();
    context.deviceName = metadata.deviceName;
    context.os = metadata.os;
    context.appVersion = co_await AppVersionService::getVersion();
    co_return context;
}

DeviceContextService::Metadata DeviceContextService::systemMetadata()
{
    return Metadata{QSysInfo::machineHostName(), osLabel()};
}

// Kept apart from the registry read so that the label can be formed from a given version: "23H2"
// gives "Windows 23H2".
QString DeviceContextService::windowsLabel(const QString &displayVersion)
{
    return QStringLiteral("Windows ") + displayVersion;
}

QString DeviceContextService::osLabel()
{
#if defined(Q_OS_WIN)
    // The display version ("22H2", "23H2") is what Windows shows in its own About page; Qt
    // reports only the major product version.
    const QSettings currentVersion(QStringLiteral("HKEY_LOCAL_MACHINE\\SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion"),
                                   QSettings::NativeFormat);
    // A missing registry value reads as an empty string, which leaves "Windows " with its trailing
    // blank.
    return windowsLabel(currentVersion.value(QStringLiteral("DisplayVersion")).toString());
#elif defined(Q_OS_LINUX)
    return QStringLiteral("Linux ") + QSysInfo::prettyProductName();
#else
    return QSysInfo::prettyProductName();
#endif
}

} // namespace features::auth
