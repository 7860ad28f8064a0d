#pragma once

#include "features/announcements/services/announcement_subscription.h"
#include "features/features_namespace.h"

#include <QCoroTask>
#include <QDateTime>
#include <QPointer>
#include <QWidget>

#include <chrono>
#include <memory>
#include <optional>

class QTimer;

namespace common { class SettingsSingleColumnPageBody; }

namespace features::announcements {

class AnnouncementComposeController;
class AnnouncementComposeForm;
class AnnouncementsAdminHistoryList;
class AnnouncementsUserInboxList;
class CompanyAnnouncement;

// The announcements settings page. Root users and managers write announcements above the
// firm's history; everyone else reads the announcements delivered to them. While it is shown a
// one-second clock drives the send cooldown; the clock is the back end's (this computer's plus
// the difference measured when the page opens), because announcements are stamped with it.
class AnnouncementsPage : public QWidget {
    Q_OBJECT

public:
    explicit AnnouncementsPage(QWidget *parent = nullptr);
    ~AnnouncementsPage() override;

    // Pushes the page and completes once it is closed.
    static QCoro::Task<void> open(QWidget *context);

    bool isLoading() const { return loading_; }
    bool isSending() const { return sending_; }
    AnnouncementComposeController &compose() const { return *compose_; }
    // Each null while the page does not show it.
    AnnouncementComposeForm *composeForm() const;
    AnnouncementsAdminHistoryList *historyList() const;
    AnnouncementsUserInboxList *inboxList() const;
    // The page's clock: the back end's time as of the last tick.
    const QDateTime &now() const { return now_; }

    // One tick of the page's clock: the time is read again and the cooldown follows it.
    void refreshClock();
    // What the Send button does.
    void pressSend();

private:
    QCoro::Task<void> initializePage();
    QCoro::Task<void> loadUsersForCompose();
    void rebuild();
    void refreshCooldown();
    void takeLatestCreatedAt(const std::optional<QDateTime> &createdAt);
    void openDetail(const CompanyAnnouncement &announcement);

    std::shared_ptr<AnnouncementComposeController> compose_;
    SettingsSingleColumnPageBody *body_;
    QTimer *clock_;
    std::chrono::milliseconds backEndOffset_{0};
    QDateTime now_;
    bool loading_ = true;
    bool sending_ = false;
    // The newest creation moment as the stream gave it, and as the cooldown counts it.
    std::optional<QDateTime> latestSeen_;
    std::optional<QDateTime> latestCreatedAt_;
    AnnouncementSubscription latestSubscription_;
    QPointer<AnnouncementComposeForm> form_;
    QPointer<AnnouncementsAdminHistoryList> history_;
    QPointer<AnnouncementsUserInboxList> inbox_;
    QString builtForUid_;
    bool builtAsSender_ = false;
};

} // namespace features::announcements
