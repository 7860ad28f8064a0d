/*
 * Answers each update request with unavailable through one shared instance, without awaiting
 * anything.
 */
#include "core/services/android_in_app_update_service.h"

namespace core {

AndroidInAppUpdateService &AndroidInAppUpdateService::instance()
{
    static AndroidInAppUpdateService service;
    return service;
}

QCoro::Task<AndroidInAppUpdateResult> AndroidInAppUpdateService::tryImmediateUpdate()
{
    co_return AndroidInAppUpdateResult::unavailable;
}

} // namespace core
