#pragma once

#include "features/announcements/models/company_announcement.h"
#include "features/announcements/services/announcement_subscription.h"
#include "features/features_namespace.h"

#include <QList>
#include <QSet>
#include <QWidget>

#include <functional>

namespace features::announcements {

class AnnouncementReadService;
class AnnouncementService;

// The announcements delivered to the signed-in user, newest delivery first, live, with a marker
// on those not yet opened.
class AnnouncementsUserInboxList : public QWidget {
    Q_OBJECT

public:
    using OpenCallback = std::function<void(const CompanyAnnouncement &)>;

    AnnouncementsUserInboxList(const QString &uid, const AnnouncementService &announcements,
                               const AnnouncementReadService &reads, OpenCallback onOpen, QWidget *parent = nullptr);
    ~AnnouncementsUserInboxList() override;

    const QList<CompanyAnnouncement> &announcements() const { return announcements_; }
    const QSet<QString> &readIds() const { return readIds_; }

private:
    void rebuild();

    OpenCallback onOpen_;
    AnnouncementSubscription inbox_;
    AnnouncementSubscription reads_;
    QList<CompanyAnnouncement> announcements_;
    QSet<QString> readIds_;
};

} // namespace features::announcements
