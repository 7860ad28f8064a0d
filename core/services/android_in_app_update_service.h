#pragma once

#include "core/models/android_in_app_update_result.h"

#include <QCoroTask>

namespace core {

// In-place updates from the platform's store. The desktop has no such thing: always
// unavailable.
class AndroidInAppUpdateService {
public:
    static AndroidInAppUpdateService &instance();

    QCoro::Task<AndroidInAppUpdateResult> tryImmediateUpdate();
};

} // namespace core
