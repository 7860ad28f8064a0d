#pragma once

#include "features/announcements/domain/company_announcement.h"
#include "features/features_namespace.h"

#include <QMap>
#include <QWidget>

namespace features::announcements {

// The delivery figures of one announcement for root users and managers: audience, recipients,
// devices reached and failed, and the recipients without a device, which expand on a tap.
class AnnouncementDetailAdminStats : public QWidget {
    Q_OBJECT

public:
    AnnouncementDetailAdminStats(CompanyAnnouncement announcement, QMap<QString, QString> namesById,
                                 QWidget *parent = nullptr);

    void setAnnouncement(CompanyAnnouncement announcement);
    void setNamesById(QMap<QString, QString> namesById);
    bool isExpanded() const { return expanded_; }
    void toggleExpanded();

private:
    void rebuild();

    CompanyAnnouncement announcement_;
    QMap<QString, QString> namesById_;
    bool expanded_ = false;
    QWidget *rows_;
};

} // namespace features::announcements
