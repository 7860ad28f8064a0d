#pragma once

#include "features/announcements/domain/company_announcement.h"
#include "features/announcements/services/announcement_subscription.h"
#include "features/features_namespace.h"

#include <QCoroTask>
#include <QMap>
#include <QWidget>

#include <optional>

namespace common { class SettingsSingleColumnPageBody; }

namespace features::announcements {

class AnnouncementDetailAdminStats;

// One announcement, live: its text, and for root users and managers its status and delivery
// figures. A recipient who opens it writes a read receipt; a user who may not see it gets a
// refusal instead.
class AnnouncementDetailPage : public QWidget {
    Q_OBJECT

public:
    // `announcement`, when given, is shown until the live document arrives (and when it is gone).
    explicit AnnouncementDetailPage(QString announcementId,
                                    std::optional<CompanyAnnouncement> announcement = std::nullopt,
                                    QWidget *parent = nullptr);
    ~AnnouncementDetailPage() override;

    // Pushes the page and completes once it is closed.
    static QCoro::Task<void> open(QWidget *context, QString announcementId,
                                  std::optional<CompanyAnnouncement> announcement = std::nullopt);

    // The announcement on screen, if any.
    std::optional<CompanyAnnouncement> shownAnnouncement() const;
    bool hasMarkedRead() const { return markedRead_; }
    const QMap<QString, QString> &namesById() const { return namesById_; }

private:
    void rebuild();
    QWidget *buildDetail(const CompanyAnnouncement &announcement, bool canSeeDelivery);
    void maybeMarkRead(const CompanyAnnouncement &announcement);
    QCoro::Task<void> loadUserNames();

    QString announcementId_;
    std::optional<CompanyAnnouncement> given_;
    std::optional<CompanyAnnouncement> live_;
    QMap<QString, QString> namesById_;
    bool markedRead_ = false;
    AnnouncementSubscription subscription_;
    SettingsSingleColumnPageBody *body_;
};

} // namespace features::announcements
