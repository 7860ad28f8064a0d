#pragma once

#include "features/announcements/models/company_announcement.h"
#include "features/announcements/services/announcement_subscription.h"
#include "features/features_namespace.h"

#include <QList>
#include <QWidget>

#include <functional>

namespace features::announcements {

class AnnouncementService;

// Every announcement of the firm, newest first, live, with its status and audience; for root
// users and managers.
class AnnouncementsAdminHistoryList : public QWidget {
    Q_OBJECT

public:
    using OpenCallback = std::function<void(const CompanyAnnouncement &)>;

    AnnouncementsAdminHistoryList(const AnnouncementService &service, OpenCallback onOpen, QWidget *parent = nullptr);
    ~AnnouncementsAdminHistoryList() override;

    const QList<CompanyAnnouncement> &announcements() const { return announcements_; }

private:
    void rebuild();

    OpenCallback onOpen_;
    AnnouncementSubscription subscription_;
    QList<CompanyAnnouncement> announcements_;
};

} // namespace features::announcements
