#pragma once

#include "features/features_namespace.h"

#include <functional>
#include <memory>

namespace features::announcements {

// The handle of one live announcement stream. `cancel` ends it: no callback runs afterwards.
// Letting the handle go out of scope does not end the stream; the view or controller that
// shows the stream cancels it when it goes.
class AnnouncementSubscription {
public:
    AnnouncementSubscription() = default;
    explicit AnnouncementSubscription(std::function<void()> cancel);

    void cancel();
    bool isActive() const;

private:
    std::shared_ptr<std::function<void()>> cancel_;
};

} // namespace features::announcements
