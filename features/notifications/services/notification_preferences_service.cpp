/*
 * Moves one user's notification preferences between the firm's store and NotificationPreferences,
 * which does the conversion both ways. The firm is looked up on every call and nothing is kept
 * here, so a change of firm needs no reset.
 */
#include "features/notifications/services/notification_preferences_service.h"
#include "features/features_namespace.h"

#include "cloud/documents/field_value.h"
#include "cloud/documents/set_options.h"
#include "core/firebase/firebase_bootstrap.h"
#include "core/firebase/firestore_scope.h"
#include "features/notifications/domain/notification_preference_visibility.h"

namespace features::notifications {

QCoro::Task<NotificationPreferences> NotificationPreferencesService::load(QString uid) const
{
    const std::optional<FirestorePathResolver> scope = FirestoreScope::tryActive();
    if (!scope)
        co_return NotificationPreferences();
    const cloud::DocumentSnapshot snapshot = co_await scope->notificationPreferencesDocument(uid).get();
    // A missing document is passed on as nullopt, which keeps it apart from one that exists
    // without fields.
    co_return NotificationPreferences::fromFirestore(snapshot.exists() ? std::optional<cloud::MapValue>(snapshot.data())
                                                                        : std::nullopt);
}

QCoro::Task<void> NotificationPreferencesService::save(QString uid, NotificationPreferences preferences) const
{
    // active() is used here, not the tryActive() of load(), so a save without a firm does not pass
    // for done.
    const cloud::DocumentReference document = FirestoreScope::active().notificationPreferencesDocument(uid);
    cloud::MapValue data = preferences.toFirestore();
    // The server sets the time, so it does not depend on this computer's clock.
    data.insert_or_assign(QString::fromLatin1(NotificationPreferences::kUpdatedAtKey), cloud::FieldValue::serverTimestamp());
    co_await document.set(std::move(data), cloud::SetOptions::merge());
}

bool NotificationPreferencesService::isSettingsAvailableFor(const auth::AppUser &user)
{
    return FirebaseBootstrap::isInitialized() && NotificationPreferenceVisibility::hasAnyVisible(user);
}

} // namespace features::notifications
