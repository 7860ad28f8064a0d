#include "features/announcements/domain/announcement_recipient_estimator.h"

namespace features::announcements {

bool AnnouncementRecipientEstimator::permissionValue(const auth::AppUser &user, const QString &flagName)
{
    if (flagName == QLatin1String(auth::AppUser::kIsManagerKey))
        return user.isManager();
    if (flagName == QLatin1String(auth::AppUser::kViewAllRecordsKey))
        return user.viewAllRecords();
    if (flagName == QLatin1String(auth::AppUser::kViewFinancialRecordsKey))
        return user.viewFinancialRecords();
    if (flagName == QLatin1String(auth::AppUser::kCreateQuotesKey))
        return user.createQuotes();
    if (flagName == QLatin1String(auth::AppUser::kCreateOrdersKey))
        return user.createOrders();
    if (flagName == QLatin1String(auth::AppUser::kApproveOrdersKey))
        return user.approveOrders();
    if (flagName == QLatin1String(auth::AppUser::kEnterProductionStagesKey))
        return user.enterProductionStages();
    if (flagName == QLatin1String(auth::AppUser::kEnterAssemblyAndDeliveryKey))
        return user.enterAssemblyAndDelivery();
    return false;
}

bool AnnouncementRecipientEstimator::isActive(const QMap<QString, bool> &activeByUserId, bool activationApplies, const QString &userId)
{
    return !activationApplies || activeByUserId.value(userId, true);
}

QList<auth::AppUser> AnnouncementRecipientEstimator::resolveCandidates(const QList<auth::AppUser> &users, const AnnouncementTargeting &targeting)
{
    QList<auth::AppUser> candidates;
    for (const auth::AppUser &user : users) {
        switch (targeting.mode()) {
        case AnnouncementTargetingMode::all:
            candidates << user;
            break;
        case AnnouncementTargetingMode::users:
            if (targeting.userIds().contains(user.id()))
                candidates << user;
            break;
        case AnnouncementTargetingMode::permissions:
            for (const QString &flag : targeting.permissions()) {
                if (permissionValue(user, flag)) {
                    candidates << user;
                    break;
                }
            }
            break;
        }
    }
    return candidates;
}

QList<auth::AppUser> AnnouncementRecipientEstimator::resolveActiveRecipients(const QMap<QString, bool> &activeByUserId, bool activationApplies,
                                                                            const QList<auth::AppUser> &users,
                                                                            const AnnouncementTargeting &targeting,
                                                                            const std::optional<QString> &excludeUserId)
{
    QList<auth::AppUser> recipients;
    for (const auth::AppUser &user : resolveCandidates(users, targeting)) {
        if (excludeUserId && user.id() == *excludeUserId)
            continue;
        if (isActive(activeByUserId, activationApplies, user.id()))
            recipients << user;
    }
    return recipients;
}

int AnnouncementRecipientEstimator::estimateActiveRecipients(const QMap<QString, bool> &activeByUserId, bool activationApplies,
                                                            const QList<auth::AppUser> &users, const AnnouncementTargeting &targeting,
                                                            const std::optional<QString> &excludeUserId)
{
    return int(resolveActiveRecipients(activeByUserId, activationApplies, users, targeting, excludeUserId).size());
}

} // namespace features::announcements
