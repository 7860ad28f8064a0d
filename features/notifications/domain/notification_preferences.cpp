/*
 * Holds on/off preferences as a value and converts them to and from the stored document. A change
 * makes a new object: copyWithKey places one value in the matching argument of copyWith, which
 * keeps the rest. Field names, reads and copies each switch over the same enum, so a new key needs
 * a case in each of them as well as a place in the constructor and both conversions.
 */
#include "features/notifications/domain/notification_preferences.h"
#include "features/features_namespace.h"

#include "core/utils/format_exception.h"

namespace features::notifications {

namespace {

bool flag(const cloud::MapValue &data, const char *name)
{
    const auto it = data.find(QString::fromLatin1(name));
    if (it == data.end() || it->second.isNull())
        return true;
    // A string such as "false" throws here instead of being read as on or off. The exception
    // leaves fromFirestore, so no partly read object comes out.
    if (!it->second.isBoolean())
        throw FormatException(QStringLiteral("notification preference \"%1\" is not a boolean: %2")
                                  .arg(QString::fromLatin1(name), it->second.toDebugString()));
    return it->second.toBool();
}

} // namespace

// All parameters are bools, so the compiler does not notice two that are swapped; callers must
// keep this order.
NotificationPreferences::NotificationPreferences(bool orders, bool orderRevisions, bool productionStages, bool orderCompletions)
    : orders_(orders)
    , orderRevisions_(orderRevisions)
    , productionStages_(productionStages)
    , orderCompletions_(orderCompletions)
{
}

NotificationPreferences NotificationPreferences::fromFirestore(const std::optional<cloud::MapValue> &data)
{
    if (!data)
        return {};
    // A document holding only orders = false gives orders off and the other three on, since flag()
    // reads an absent or null field as true.
    return NotificationPreferences(flag(*data, kOrdersKey), flag(*data, kOrderRevisionsKey),
        flag(*data, kProductionStagesKey), flag(*data, kOrderCompletionsKey));
}

cloud::MapValue NotificationPreferences::toFirestore() const
{
    // Every flag is written, also those that are on, so a field that was absent when loaded
    // becomes explicit once saved.
    return {
        { QString::fromLatin1(kOrdersKey), orders_ },
        { QString::fromLatin1(kOrderRevisionsKey), orderRevisions_ },
        { QString::fromLatin1(kProductionStagesKey), productionStages_ },
        { QString::fromLatin1(kOrderCompletionsKey), orderCompletions_ },
    };
}

QString NotificationPreferences::fieldName(NotificationPreferenceKey key)
{
    switch (key) {
    case NotificationPreferenceKey::orders:
        return QString::fromLatin1(kOrdersKey);
    case NotificationPreferenceKey::orderRevisions:
        return QString::fromLatin1(kOrderRevisionsKey);
    case NotificationPreferenceKey::productionStages:
        return QString::fromLatin1(kProductionStagesKey);
    case NotificationPreferenceKey::orderCompletions:
        return QString::fromLatin1(kOrderCompletionsKey);
    }
    return {};
}

bool NotificationPreferences::value(NotificationPreferenceKey key) const
{
    switch (key) {
    case NotificationPreferenceKey::orders:
        return orders_;
    case NotificationPreferenceKey::orderRevisions:
        return orderRevisions_;
    case NotificationPreferenceKey::productionStages:
        return productionStages_;
    case NotificationPreferenceKey::orderCompletions:
        return orderCompletions_;
    }
    // A key outside the enum reads as on, in line with how flag() treats a missing field.
    return true;
}

NotificationPreferences NotificationPreferences::copyWith(std::optional<bool> orders, std::optional<bool> orderRevisions,
    std::optional<bool> productionStages, std::optional<bool> orderCompletions) const
{
    // Each optional is tested for presence, not for its value, so an explicit false does replace
    // the current flag. From all on, copyWith(std::nullopt, false) turns off orderRevisions and
    // nothing else.
    return NotificationPreferences(orders.value_or(orders_), orderRevisions.value_or(orderRevisions_),
        productionStages.value_or(productionStages_), orderCompletions.value_or(orderCompletions_));
}

NotificationPreferences NotificationPreferences::copyWithKey(NotificationPreferenceKey key, bool value) const
{
    // The argument's position picks the field: each std::nullopt skips one, so productionStages
    // needs two of them before its value.
    switch (key) {
    case NotificationPreferenceKey::orders:
        return copyWith(value);
    case NotificationPreferenceKey::orderRevisions:
        return copyWith(std::nullopt, value);
    case NotificationPreferenceKey::productionStages:
        return copyWith(std::nullopt, std::nullopt, value);
    case NotificationPreferenceKey::orderCompletions:
        return copyWith(std::nullopt, std::nullopt, std::nullopt, value);
    }
    return *this;
}

} // namespace features::notifications
