#pragma once

#include "common/lists/live_list_binding.h"
#include "features/announcements/domain/company_announcement.h"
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

    const QList<CompanyAnnouncement> &announcements() const { return announcements_; }
    const QSet<QString> &readIds() const { return readIds_; }

private:
    void rebuild();

    OpenCallback onOpen_;
    QList<CompanyAnnouncement> announcements_;
    QSet<QString> readIds_;
    common::LiveListBinding live_;
};

} // namespace features::announcements
