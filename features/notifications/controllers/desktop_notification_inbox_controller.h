#pragma once

#include "cloud/documents/listener_registration.h"
#include "cloud/documents/query_snapshot.h"
#include "features/features_namespace.h"
#include "features/notifications/services/desktop_notification_inbox_service.h"

#include <QCoroTask>
#include <QMetaObject>
#include <QSet>
#include <QString>

#include <optional>

namespace features::notifications {

// Listens to the signed-in user's notification inbox while the session lasts and shows every
// entry that arrives as a desktop notification. Only entries created after the start are
// shown, each once per listening period.
//
// A stop, or a change of user or firm, while a start still waits abandons that start: it never
// subscribes afterwards, so one user's entries never reach the next user's desktop.
//
// While it listens it also keeps the interface language on the user's record, at the start and
// at every change of language, since the back end words the entries in it.
class DesktopNotificationInboxController {
public:
    static DesktopNotificationInboxController &instance();
    // Tests: stops and forgets the instance; the next instance() is a fresh controller.
    static void resetForTesting();

    QCoro::Task<void> startListening();
    void stopListening();

    bool isListening() const { return subscription_.has_value(); }
    bool isStarting() const { return starting_; }

private:
    // What a start was begun for; it may only subscribe while all of it still holds.
    struct StartTicket {
        quint64 generation = 0;
        QString uid;
        QString companyId;
    };

    DesktopNotificationInboxController() = default;

    bool isCurrent(const StartTicket &ticket) const;
    void endStart(const StartTicket &ticket);
    void handleSnapshot(const cloud::QuerySnapshot &snapshot);

    DesktopNotificationInboxService service_;
    std::optional<cloud::ListenerRegistration> subscription_;
    QMetaObject::Connection languageWatch_;
    QSet<QString> shownIds_;
    bool starting_ = false;
    quint64 generation_ = 0;
};

} // namespace features::notifications
