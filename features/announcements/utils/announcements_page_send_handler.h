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
    // `page` is the page the button is on: the sequence stops at whatever it waits for once the
    // page has gone, so nothing is shown or changed on it then. The compose controller is shared
    // so that a send outlives a closed page.
    static QCoro::Task<void> onSendPressed(std::shared_ptr<AnnouncementComposeController> compose, QWidget *page,
                                           bool isSending, std::function<void()> onSent,
                                           std::function<void(bool)> setSending);
};

} // namespace features::announcements
