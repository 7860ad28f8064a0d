#pragma once

#include "cloud/documents/timestamp.h"
#include "features/features_namespace.h"

#include <QCoroTask>

#include <chrono>
#include <optional>

namespace features::notifications {

// What time it is on the back end, seen from this computer. Server timestamps (an inbox entry's
// or an announcement's "createdAt") come from the back end's clock, so whatever compares with
// them must use that clock too: this computer's own may run ahead or behind.
class BackEndTimeService {
public:
    // The back end's current time; none when it cannot be asked (logged).
    static QCoro::Task<std::optional<cloud::Timestamp>> now();
    // The back end's clock minus this computer's (AppClock), measured by one question and taken
    // at the middle of its round trip; zero when the back end cannot be asked.
    static QCoro::Task<std::chrono::milliseconds> offset();
};

} // namespace features::notifications
