#pragma once

#include "features/announcements/domain/announcement_targeting.h"
#include "features/announcements/domain/company_announcement.h"
#include "features/announcements/services/announcement_service.h"
#include "features/auth/domain/app_user.h"
#include "features/features_namespace.h"

#include <QCoroTask>
#include <QList>
#include <QMap>
#include <QObject>
#include <QString>
#include <QStringList>

#include <optional>

namespace features::announcements {

// The announcement being written on the announcements page: texts, targeting, the candidate
// recipients and the send. One per page; the page's inputs push their text in with `setTitle`
// and `setBody` and listen to `changed` for everything else.
class AnnouncementComposeController : public QObject {
    Q_OBJECT

public:
    static constexpr int kMaxSelectedUsers = 100;
    static constexpr int kMaxSelectedPermissions = 8;

    explicit AnnouncementComposeController(const AnnouncementService &service = AnnouncementService::instance(),
                                           QObject *parent = nullptr);

    const QString &title() const { return title_; }
    const QString &body() const { return body_; }
    void setTitle(const QString &title);
    void setBody(const QString &body);

    AnnouncementTargetingMode targetingMode() const { return mode_; }
    // Insertion order.
    const QStringList &selectedUserIds() const { return selectedUserIds_; }
    const QStringList &selectedPermissions() const { return selectedPermissions_; }
    const QList<auth::AppUser> &users() const { return users_; }
    const std::optional<QString> &senderUserId() const { return senderUserId_; }

    // The candidates, copied once when the page has loaded the users: the visible users sorted
    // by name, their activation states, and whether those states apply (managers and root).
    void setUsers(QList<auth::AppUser> users, QMap<QString, bool> activeByUserId, bool activationApplies);
    // Also drops the sender from the chosen users.
    void setSenderUserId(std::optional<QString> senderUserId);
    // Clears the choices of the other modes.
    void setTargetingMode(AnnouncementTargetingMode mode);
    // Never the sender; at most 100 chosen; a chosen one is removed.
    void toggleUser(const QString &userId);
    // At most 8 chosen; a chosen one is removed.
    void togglePermission(const QString &flagName);

    // The users who can be chosen: active, and not the sender.
    QList<auth::AppUser> selectableUsers() const;
    AnnouncementTargeting buildTargeting() const;
    int estimatedRecipientCount(const std::optional<QString> &excludeUserId) const;
    // Trimmed title 1..50, trimmed body 1..500, and a choice in the users and permissions modes.
    bool canSend() const;
    // Creates the announcement as `sender` and waits for the back end's verdict. StateError
    // "Announcement form is invalid." when `canSend` is false; failures of the create and the
    // wait (TimeoutException among them) pass on.
    QCoro::Task<CompanyAnnouncement> send(auth::AppUser sender);
    // Empties the texts and the choices and goes back to everyone; the users stay.
    void resetForm();

Q_SIGNALS:
    void changed();

private:
    const AnnouncementService &service_;
    QString title_;
    QString body_;
    AnnouncementTargetingMode mode_ = AnnouncementTargetingMode::all;
    QStringList selectedUserIds_;
    QStringList selectedPermissions_;
    QList<auth::AppUser> users_;
    QMap<QString, bool> activeByUserId_;
    bool activationApplies_ = false;
    std::optional<QString> senderUserId_;
};

} // namespace features::announcements
