/*
 * Awaits either the shake or the error burst, never both, so the returned task ends when the
 * chosen feedback has.
 */
#include "common/common_namespace.h"
#include "common/widgets/app_validation_feedback.h"

#include "common/widgets/app_haptics.h"
#include "common/widgets/app_shake.h"

namespace common {

QCoro::Task<> triggerValidationFeedback(QWidget *context)
{
    if (AppShake *shake = AppShake::maybeOf(context)) {
        co_await shake->shake();
        co_return;
    }
    co_await AppHaptics::errorBurst();
}

} // namespace common
