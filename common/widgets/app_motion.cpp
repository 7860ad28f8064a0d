/*
 * Keeps one process-wide flag, false at start; being atomic, it can be read and set from different
 * threads without a lock.
 */
#include "common/common_namespace.h"
#include "common/widgets/app_motion.h"

#include <atomic>

namespace common {

namespace {
std::atomic<bool> &disabledFlag()
{
    static std::atomic<bool> disabled{false};
    return disabled;
}
} // namespace

bool AppMotion::animationsDisabled()
{
    return disabledFlag().load();
}

void AppMotion::setAnimationsDisabled(bool disabled)
{
    disabledFlag().store(disabled);
}

} // namespace common
