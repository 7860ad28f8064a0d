#pragma once

#include "features/features_namespace.h"

#include <array>

namespace features::notifications {

// The kinds of order event a user can opt out of; the order is the order of the switches.
enum class NotificationPreferenceKey { orders, orderRevisions, productionStages, orderCompletions };

inline constexpr std::array<NotificationPreferenceKey, 4> kNotificationPreferenceKeys = {
    NotificationPreferenceKey::orders,
    NotificationPreferenceKey::orderRevisions,
    NotificationPreferenceKey::productionStages,
    NotificationPreferenceKey::orderCompletions,
};

} // namespace features::notifications
