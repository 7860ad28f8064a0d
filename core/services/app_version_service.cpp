/*
 * Reads the application's version on first request and keeps it in one cached value shared by the
 * plain and the awaitable call; emptying that value makes the next call read again.
 */
#include "core/services/app_version_service.h"

#include "core/utils/app_version.h"

#include <optional>

namespace core {

namespace {

std::optional<QString> &cached()
{
    static std::optional<QString> version;
    return version;
}

} // namespace

QCoro::Task<QString> AppVersionService::getVersion()
{
    co_return version();
}

QString AppVersionService::version()
{
    auto &value = cached();
    if (!value)
        value = AppVersion::current();
    return *value;
}

void AppVersionService::setVersionForTesting(std::optional<QString> version)
{
    cached() = std::move(version);
}

} // namespace core
