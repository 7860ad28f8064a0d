#pragma once

#include "features/features_namespace.h"

#include <QCoroTask>

#include <functional>
#include <memory>

class QWidget;

namespace features::announcements {

class AnnouncementComposeController;

// The send button's sequence: estimate, confirm, create, wait for the back end, report.
class AnnouncementsPageSendHandler {
public:
    // `isShown` tells whether the page is still on screen; nothing is shown or changed on a page
    // that has gone. The compose controller is shared so that a send outlives a closed page.
    static QCoro::Task<void> onSendPressed(std::shared_ptr<AnnouncementComposeController> compose, QWidget *context,
                                           std::function<bool()> isShown, bool isSending, std::function<void()> onSent,
                                           std::function<void(bool)> setSending);
};

} // namespace features::announcements
