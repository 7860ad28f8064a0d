#pragma once

#include "features/announcements/controllers/announcement_unread_badge_controller.h"
#include "features/announcements/services/announcement_subscription.h"
#include "features/features_namespace.h"

#include <QWidget>

#include <optional>

class QLabel;

namespace features::announcements {

// The red pill with the signed-in user's unread announcement count; nothing at 0, "99+" above
// 99. It follows the signed-in user.
class AnnouncementUnreadBadge : public QWidget {
    Q_OBJECT

public:
    explicit AnnouncementUnreadBadge(QWidget *parent = nullptr);
    ~AnnouncementUnreadBadge() override;

    // The pill's text; empty while nothing is shown.
    QString text() const;

private:
    void subscribe();
    void showCount(std::optional<int> count);

    AnnouncementUnreadBadgeController controller_;
    AnnouncementSubscription subscription_;
    QString uid_;
    QLabel *pill_;
};

} // namespace features::announcements
