#pragma once

#include "cloud/documents/value.h"
#include "features/features_namespace.h"
#include "features/notifications/domain/notification_preference_key.h"

#include <QString>

#include <optional>

namespace features::notifications {

// Which order events notify one user. Immutable; the default has every kind on, and so does a
// missing field, so a user who never opened the page hears about everything.
class NotificationPreferences {
public:
    static constexpr const char *kOrdersKey = "orders";
    static constexpr const char *kOrderRevisionsKey = "orderRevisions";
    static constexpr const char *kProductionStagesKey = "productionStages";
    static constexpr const char *kOrderCompletionsKey = "orderCompletions";
    static constexpr const char *kUpdatedAtKey = "updatedAt";

    NotificationPreferences() = default;
    NotificationPreferences(bool orders, bool orderRevisions, bool productionStages, bool orderCompletions);

    // Null data (a missing document) gives the default; a present value that is not a boolean
    // throws FormatException.
    static NotificationPreferences fromFirestore(const std::optional<cloud::MapValue> &data);
    // The four flags, without the update time.
    cloud::MapValue toFirestore() const;

    // The Firestore field name of a key.
    static QString fieldName(NotificationPreferenceKey key);

    bool orders() const { return orders_; }
    bool orderRevisions() const { return orderRevisions_; }
    bool productionStages() const { return productionStages_; }
    bool orderCompletions() const { return orderCompletions_; }
    bool value(NotificationPreferenceKey key) const;

    NotificationPreferences copyWith(std::optional<bool> orders = std::nullopt,
        std::optional<bool> orderRevisions = std::nullopt,
        std::optional<bool> productionStages = std::nullopt,
        std::optional<bool> orderCompletions = std::nullopt) const;
    NotificationPreferences copyWithKey(NotificationPreferenceKey key, bool value) const;

    bool operator==(const NotificationPreferences &) const = default;

private:
    bool orders_ = true;
    bool orderRevisions_ = true;
    bool productionStages_ = true;
    bool orderCompletions_ = true;
};

} // namespace features::notifications
