#pragma once

#include "cloud/documents/document_snapshot.h"
#include "cloud/documents/listener_registration.h"
#include "cloud/documents/query_snapshot.h"
#include "cloud/documents/timestamp.h"
#include "features/features_namespace.h"
#include "features/notifications/models/desktop_inbox_notification.h"

#include <QString>

#include <functional>
#include <optional>

namespace features::notifications {

// Reads the signed-in user's notification inbox of the active firm.
class DesktopNotificationInboxService {
public:
    // The entries created after `start`; errors end the stream. The path comes from the active
    // firm, so it fails (StateError) without one.
    cloud::ListenerRegistration watchNewEntries(cloud::Timestamp start, const QString &uid,
                                                std::function<void(const cloud::QuerySnapshot &)> onNext,
                                                std::function<void()> onError) const;

    // Only the string fields count; null for a document without data or one that does not make
    // a payload.
    static std::optional<DesktopInboxNotification> parseDocument(const cloud::DocumentSnapshot &document);
};

} // namespace features::notifications
