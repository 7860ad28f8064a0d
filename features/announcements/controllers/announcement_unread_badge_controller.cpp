#include "features/announcements/controllers/announcement_unread_badge_controller.h"

#include "features/announcements/utils/announcement_unread_policy.h"

#include <memory>
#include <optional>

namespace features::announcements {

AnnouncementUnreadBadgeController::AnnouncementUnreadBadgeController(const AnnouncementService &announcements,
                                                                     const AnnouncementReadService &reads)
    : announcements_(announcements)
    , reads_(reads)
{
}

AnnouncementSubscription AnnouncementUnreadBadgeController::streamUnreadCount(const QString &uid, CountCallback onCount,
                                                                              ErrorCallback onError) const
{
    // The latest value of each source; the count waits until both have one.
    struct State {
        bool alive = true;
        std::optional<QList<CompanyAnnouncement>> inbox;
        std::optional<QSet<QString>> readIds;
        CountCallback onCount;
        AnnouncementSubscription inboxSubscription;
        AnnouncementSubscription readsSubscription;

        void emitIfReady()
        {
            if (alive && inbox && readIds && onCount)
                onCount(AnnouncementUnreadPolicy::unreadCount(*inbox, *readIds));
        }
    };
    auto state = std::make_shared<State>();
    state->onCount = std::move(onCount);
    const auto forwardError = [state, onError](std::exception_ptr error) {
        if (state->alive && onError)
            onError(error);
    };
    state->inboxSubscription = announcements_.streamInboxAnnouncements(
        uid,
        [state](const QList<CompanyAnnouncement> &inbox) {
            state->inbox = inbox;
            state->emitIfReady();
        },
        forwardError);
    state->readsSubscription = reads_.streamReadAnnouncementIds(
        uid,
        [state](const QSet<QString> &readIds) {
            state->readIds = readIds;
            state->emitIfReady();
        },
        forwardError);
    return AnnouncementSubscription([state] {
        state->alive = false;
        state->inboxSubscription.cancel();
        state->readsSubscription.cancel();
    });
}

} // namespace features::announcements
