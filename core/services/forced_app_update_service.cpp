/*
 * On Android, tries the immediate in-app update and falls back to the store listing; elsewhere it
 * reports at once that nothing was started.
 */
#include "core/services/forced_app_update_service.h"

#include "core/services/android_in_app_update_service.h"
#include "core/services/external_url_launcher_service.h"

namespace core {

ForcedAppUpdateService &ForcedAppUpdateService::instance()
{
    static ForcedAppUpdateService service;
    return service;
}

QCoro::Task<bool> ForcedAppUpdateService::startUpdate()
{
#ifdef Q_OS_ANDROID
    auto trying = AndroidInAppUpdateService::instance().tryImmediateUpdate();
    const auto tried = co_await trying;
    // Any result but completed leads to the store listing, whose own answer is then returned.
    if (tried == AndroidInAppUpdateResult::completed)
        co_return true;
    co_return ExternalUrlLauncherService::openAppStoreListing();
#else
    co_return false;
#endif
}

} // namespace core
