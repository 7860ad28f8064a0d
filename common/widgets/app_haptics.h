#pragma once

#include "common/common_namespace.h"

#include <QCoroTask>

#include <chrono>
#include <functional>
#include <optional>

namespace common {

// Haptic feedback. Desktops have no haptic service, so a request completes at once without
// effect; the throttles and the burst guard still apply, so screens behave the same everywhere.
class AppHaptics {
public:
    enum class Kind { selectionClick, lightImpact, warning, success };

    static QCoro::Task<> selection();
    static QCoro::Task<> selectionDebounced();
    static QCoro::Task<> counterTap();
    static QCoro::Task<> warning();
    static QCoro::Task<> success();
    static QCoro::Task<> errorBurst();

    // The platform's haptic service; by default a service that does nothing.
    using Platform = std::function<QCoro::Task<>(Kind)>;
    static void setPlatform(Platform platform);
    // Microseconds of a monotonic clock; replaceable so throttles can be checked exactly.
    using Clock = std::function<qint64()>;
    static void setClock(Clock clock);
    // Forgets the recorded click times and the burst flag.
    static void reset();

private:
    static QCoro::Task<> request(Kind kind);
    static bool throttled(std::optional<qint64> &last, qint64 minimumGapMicros);
};

} // namespace common
