#pragma once

#include "common/lists/live_list_binding.h"
#include "features/announcements/domain/company_announcement.h"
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

    const QList<CompanyAnnouncement> &announcements() const { return announcements_; }

private:
    void rebuild();

    OpenCallback onOpen_;
    QList<CompanyAnnouncement> announcements_;
    common::LiveListBinding live_;
};

} // namespace features::announcements
