#pragma once

#include "features/announcements/services/announcement_subscription.h"
#include "features/features_namespace.h"

#include <QCoroTask>
#include <QSet>
#include <QString>

#include <exception>
#include <functional>

namespace features::announcements {

// The user's read receipts: one document per announcement opened. Stateless; `instance` is
// shared by every caller.
class AnnouncementReadService {
public:
    using ReadIdsCallback = std::function<void(const QSet<QString> &)>;
    using ErrorCallback = std::function<void(std::exception_ptr)>;

    static const AnnouncementReadService &instance();

    // Writes (replacing) the receipt with the server's time; nothing without a tenant.
    QCoro::Task<void> markRead(QString announcementId, QString uid) const;
    // The ids of the announcements the user has read, live.
    AnnouncementSubscription streamReadAnnouncementIds(const QString &uid, ReadIdsCallback onNext,
                                                       ErrorCallback onError = {}) const;
};

} // namespace features::announcements
