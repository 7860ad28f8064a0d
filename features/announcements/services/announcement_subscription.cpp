/*
 * Implements a cancel-once handle whose copies share a single function: cancelling through one
 * copy makes the others inactive too.
 */
#include "features/announcements/services/announcement_subscription.h"

#include <utility>

namespace features::announcements {

AnnouncementSubscription::AnnouncementSubscription(std::function<void()> cancel)
    : cancel_(std::make_shared<std::function<void()>>(std::move(cancel)))
{
}

void AnnouncementSubscription::cancel()
{
    if (!cancel_ || !*cancel_)
        return;
    // The shared function is emptied before it runs, so a repeated or nested cancel does nothing,
    // and the local copy keeps its captures alive during the call.
    const std::function<void()> cancel = std::exchange(*cancel_, {});
    cancel();
}

bool AnnouncementSubscription::isActive() const
{
    return cancel_ && *cancel_;
}

} // namespace features::announcements
