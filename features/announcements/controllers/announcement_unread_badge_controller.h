#pragma once

#include "features/announcements/services/announcement_read_service.h"
#include "features/announcements/services/announcement_service.h"
#include "features/features_namespace.h"

#include <exception>
#include <functional>

namespace features::announcements {

// The unread count behind one badge: the user's inbox combined with their read receipts. Each
// badge owns its own controller and is the only listener of its count.
class AnnouncementUnreadBadgeController {
public:
    using CountCallback = std::function<void(int)>;
    using ErrorCallback = std::function<void(std::exception_ptr)>;

    AnnouncementUnreadBadgeController(const AnnouncementService &announcements = AnnouncementService::instance(),
                                      const AnnouncementReadService &reads = AnnouncementReadService::instance());

    // Subscribes to both sources and emits the count after every value once both have delivered;
    // an error of either reaches `onError` and both stay open. Cancelling ends both.
    AnnouncementSubscription streamUnreadCount(const QString &uid, CountCallback onCount, ErrorCallback onError = {}) const;

private:
    const AnnouncementService &announcements_;
    const AnnouncementReadService &reads_;
};

} // namespace features::announcements
