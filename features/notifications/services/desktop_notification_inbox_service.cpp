/*
 * Opens a live query on one user's inbox and turns single documents into typed notifications.
 * watchNewEntries() passes on raw snapshots, and parseDocument() makes an entry from one
 * document's string fields.
 */
#include "features/notifications/services/desktop_notification_inbox_service.h"
#include "features/features_namespace.h"

#include "cloud/documents/collection_reference.h"
#include "cloud/back_end_exception.h"
#include "core/firebase/firestore_scope.h"

#include <QVariantMap>

namespace features::notifications {

cloud::ListenerRegistration DesktopNotificationInboxService::watchNewEntries(
    cloud::Timestamp start, const QString &uid, std::function<void(const cloud::QuerySnapshot &)> onNext,
    std::function<void()> onError) const
{
    // The comparison is strict, so an entry stamped exactly `start` is not delivered. The
    // collection is looked up once, when the listener is added.
    const cloud::Query query = FirestoreScope::active()
                                   .notificationInboxCollection(uid)
                                   .whereGreaterThan(QString::fromLatin1(NotificationPayload::kCreatedAtKey), cloud::Value(start));
    // The exception's details are dropped here: onError learns only that the listener failed, and
    // it may be left empty.
    return query.addSnapshotListener(std::move(onNext), [onError = std::move(onError)](const cloud::BackEndException &) {
        if (onError)
            onError();
    });
}

std::optional<DesktopInboxNotification> DesktopNotificationInboxService::parseDocument(const cloud::DocumentSnapshot &document)
{
    if (!document.exists())
        return std::nullopt;
    QVariantMap strings;
    for (const auto &[key, value] : document.data()) {
        if (value.isString())
            strings.insert(key, value.toString());
    }
    std::optional<NotificationPayload> payload = NotificationPayload::tryParse(strings);
    if (!payload)
        return std::nullopt;
    // A missing field gives null, while an empty string in the document stays a present, empty
    // text.
    const auto text = [&strings](const char *key) -> std::optional<QString> {
        const auto it = strings.constFind(QString::fromLatin1(key));
        return it == strings.constEnd() ? std::nullopt : std::optional<QString>(it->toString());
    };
    return DesktopInboxNotification{*payload, text(NotificationPayload::kTitleKey), text(NotificationPayload::kBodyKey)};
}

} // namespace features::notifications
