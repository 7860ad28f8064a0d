#include "features/announcements/controllers/announcement_compose_controller.h"

#include "core/utils/app_clock.h"
#include "core/utils/state_error.h"
#include "features/announcements/domain/announcement_push_formatter.h"
#include "features/announcements/domain/announcement_recipient_estimator.h"

#include <QUuid>

namespace features::announcements {

AnnouncementComposeController::AnnouncementComposeController(const AnnouncementService &service, QObject *parent)
    : QObject(parent)
    , service_(service)
{
}

void AnnouncementComposeController::setTitle(const QString &title)
{
    if (title_ == title)
        return;
    title_ = title;
    Q_EMIT changed();
}

void AnnouncementComposeController::setBody(const QString &body)
{
    if (body_ == body)
        return;
    body_ = body;
    Q_EMIT changed();
}

void AnnouncementComposeController::setUsers(QList<auth::AppUser> users, QMap<QString, bool> activeByUserId, bool activationApplies)
{
    users_ = std::move(users);
    activeByUserId_ = std::move(activeByUserId);
    activationApplies_ = activationApplies;
    Q_EMIT changed();
}

void AnnouncementComposeController::setSenderUserId(std::optional<QString> senderUserId)
{
    senderUserId_ = std::move(senderUserId);
    if (senderUserId_)
        selectedUserIds_.removeAll(*senderUserId_);
    Q_EMIT changed();
}

void AnnouncementComposeController::setTargetingMode(AnnouncementTargetingMode mode)
{
    mode_ = mode;
    if (mode != AnnouncementTargetingMode::users)
        selectedUserIds_.clear();
    if (mode != AnnouncementTargetingMode::permissions)
        selectedPermissions_.clear();
    Q_EMIT changed();
}

void AnnouncementComposeController::toggleUser(const QString &userId)
{
    if (senderUserId_ && userId == *senderUserId_)
        return;
    if (selectedUserIds_.contains(userId))
        selectedUserIds_.removeAll(userId);
    else if (selectedUserIds_.size() < kMaxSelectedUsers)
        selectedUserIds_ << userId;
    else
        return;
    Q_EMIT changed();
}

void AnnouncementComposeController::togglePermission(const QString &flagName)
{
    if (selectedPermissions_.contains(flagName))
        selectedPermissions_.removeAll(flagName);
    else if (selectedPermissions_.size() < kMaxSelectedPermissions)
        selectedPermissions_ << flagName;
    else
        return;
    Q_EMIT changed();
}

QList<auth::AppUser> AnnouncementComposeController::selectableUsers() const
{
    QList<auth::AppUser> selectable;
    for (const auth::AppUser &user : users_) {
        if (senderUserId_ && user.id() == *senderUserId_)
            continue;
        if (AnnouncementRecipientEstimator::isActive(activeByUserId_, activationApplies_, user.id()))
            selectable << user;
    }
    return selectable;
}

AnnouncementTargeting AnnouncementComposeController::buildTargeting() const
{
    switch (mode_) {
    case AnnouncementTargetingMode::all:
        return AnnouncementTargeting::everyone();
    case AnnouncementTargetingMode::users: {
        QStringList ids = selectedUserIds_;
        if (senderUserId_)
            ids.removeAll(*senderUserId_);
        return AnnouncementTargeting::users(ids);
    }
    case AnnouncementTargetingMode::permissions:
        return AnnouncementTargeting::permissions(selectedPermissions_);
    }
    return AnnouncementTargeting::everyone();
}

int AnnouncementComposeController::estimatedRecipientCount(const std::optional<QString> &excludeUserId) const
{
    return AnnouncementRecipientEstimator::estimateActiveRecipients(activeByUserId_, activationApplies_, users_, buildTargeting(),
                                                                    excludeUserId);
}

bool AnnouncementComposeController::canSend() const
{
    const QString title = title_.trimmed();
    const QString body = body_.trimmed();
    if (title.isEmpty() || title.size() > CompanyAnnouncement::kMaxTitleLength)
        return false;
    if (body.isEmpty() || body.size() > CompanyAnnouncement::kMaxBodyLength)
        return false;
    switch (mode_) {
    case AnnouncementTargetingMode::all:
        return true;
    case AnnouncementTargetingMode::users:
        return !selectedUserIds_.isEmpty();
    case AnnouncementTargetingMode::permissions:
        return !selectedPermissions_.isEmpty();
    }
    return false;
}

QCoro::Task<CompanyAnnouncement> AnnouncementComposeController::send(auth::AppUser sender)
{
    if (!canSend())
        throw core::StateError(QStringLiteral("Announcement form is invalid."));
    const QDateTime now = QDateTime::fromMSecsSinceEpoch(core::AppClock::instance().nowMicroseconds() / 1000);
    const CompanyAnnouncement announcement(QUuid::createUuid().toString(QUuid::WithoutBraces), title_.trimmed(), body_.trimmed(),
                                           sender.id(), AnnouncementPushFormatter::resolveSenderDisplayName(sender.email(), sender.name()),
                                           now, buildTargeting());
    // The service outlives every page; the page may go while the send runs.
    const AnnouncementService &service = service_;
    co_await service.createAnnouncement(announcement);
    co_return co_await service.waitForDeliveryComplete(announcement.id());
}

void AnnouncementComposeController::resetForm()
{
    title_.clear();
    body_.clear();
    mode_ = AnnouncementTargetingMode::all;
    selectedUserIds_.clear();
    selectedPermissions_.clear();
    Q_EMIT changed();
}

} // namespace features::announcements
