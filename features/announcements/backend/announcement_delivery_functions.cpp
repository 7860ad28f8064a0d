/*
 * Completes a pending announcement: checks the sender and the firm's cooldown, resolves the
 * recipients, writes one inbox entry after another and then stores the outcome on the announcement
 * itself. The trigger handler re-reads the document first, since the event carries only the state
 * at the time of the write. Each refusal ends in a failed outcome with a reason, while a document
 * that is gone or no longer pending is left untouched. One clock reading, taken early in the run,
 * serves both the cooldown check and the stored send time.
 */
#include "features/announcements/backend/announcement_delivery_functions.h"

#include "cloud/accounts/backend_clock.h"
#include "cloud/documents/timestamp.h"
#include "core/utils/caught.h"
#include "features/announcements/domain/company_announcement.h"
#include "features/announcements/domain/announcement_push_formatter.h"
#include "features/announcements/domain/announcement_recipient_estimator.h"
#include "features/announcements/domain/announcement_send_cooldown.h"
#include "features/auth/domain/app_user.h"
#include "features/notifications/backend/notification_inbox_writer.h"

#include <QDebug>

#include <chrono>

namespace features::announcements {

namespace {

using notifications::NotificationInboxWriter;

cloud::Value textValue(const char *text)
{
    return cloud::Value(QString::fromLatin1(text));
}

// Failed announcements carry a send time too, so the status filter matters: without it a refused
// attempt would become the newest one and prolong the wait. With a sent one at 10:00 and a failed
// one at 10:03, the query yields the one from 10:00.
cloud::Query newestDeliveredQuery(const cloud::DocumentStore &store, const QString &companyId)
{
    return store.collection(QString::fromLatin1("companies/%1/announcements").arg(companyId))
        .whereIn(QString::fromLatin1(CompanyAnnouncement::kStatusKey), cloud::ArrayValue{textValue("sent"), textValue("partial")})
        .orderBy(QString::fromLatin1(CompanyAnnouncement::kSentAtKey), cloud::Query::Direction::Descending)
        .limit(1);
}

cloud::ArrayValue toArray(const QStringList &list)
{
    cloud::ArrayValue array;
    for (const QString &item : list)
        array.emplace_back(item);
    return array;
}

// The sender's user record when the sender may announce in this firm: a root user or manager,
// whose global record names the firm and is active.
QCoro::Task<std::optional<auth::AppUser>> permittedSender(cloud::DocumentStore store, QString companyId, QString uid)
{
    // With an empty uid the path below would stop at the collection and name no document.
    if (uid.isEmpty())
        co_return std::nullopt;
    const cloud::DocumentSnapshot global = co_await store.doc(QString::fromLatin1("global_users/") + uid).get();
    if (!global.exists())
        co_return std::nullopt;
    const auto company = global.data().find(QString::fromLatin1("companyId"));
    // The global record decides which firm a user belongs to. A sender whose global record names
    // another firm is refused even if this firm still holds a user record for them.
    if (company == global.data().end() || !company->second.isString() || company->second.toString() != companyId)
        co_return std::nullopt;
    const auto active = global.data().find(QString::fromLatin1("isActive"));
    // Only an explicit false refuses the sender; a missing or non-boolean field counts as active,
    // as it does in firmUsers.
    if (active != global.data().end() && active->second.isBoolean() && !active->second.toBool())
        co_return std::nullopt;
    const cloud::DocumentSnapshot record = co_await store.doc(QString::fromLatin1("companies/%1/users/%2").arg(companyId, uid)).get();
    if (!record.exists())
        co_return std::nullopt;
    std::optional<auth::AppUser> user;
    try {
        // A record that cannot be parsed proves no role, so its owner is refused instead of the
        // exception ending the run with the announcement still pending.
        user = auth::AppUser::fromFirestore(record.data());
    } catch (const std::exception &) {
        co_return std::nullopt;
    }
    if (!user->isRoot() && !user->isManager())
        co_return std::nullopt;
    co_return user;
}

// Whether the firm's newest delivered announcement lies less than the interval before `nowMs`
// by the back end's own clock.
QCoro::Task<bool> cooldownRunning(cloud::DocumentStore store, QString companyId, qint64 nowMs)
{
    const cloud::QuerySnapshot newest = co_await newestDeliveredQuery(store, companyId).get();
    if (newest.docs().empty())
        co_return false;
    const auto sentAt = newest.docs().front().data().find(QString::fromLatin1(CompanyAnnouncement::kSentAtKey));
    // Without a readable send time there is nothing to measure from, so the firm is not held back.
    if (sentAt == newest.docs().front().data().end() || !sentAt->second.isTimestamp())
        co_return false;
    const std::optional<std::chrono::milliseconds> left = AnnouncementSendCooldown::remaining(
        sentAt->second.toTimestamp().toDateTime(), QDateTime::fromMSecsSinceEpoch(nowMs));
    co_return left.has_value();
}

// The firm's users with their activation states from the global records (a missing record is
// active). A user record that does not read is nobody's recipient.
QCoro::Task<std::pair<QList<auth::AppUser>, QMap<QString, bool>>> firmUsers(cloud::DocumentStore store, QString companyId)
{
    const cloud::QuerySnapshot records = co_await store.collection(QString::fromLatin1("companies/%1/users").arg(companyId)).get();
    QList<auth::AppUser> users;
    QMap<QString, bool> activeByUserId;
    for (const cloud::DocumentSnapshot &record : records.docs()) {
        // Caught per record, so one malformed user does not cost the rest of the firm their
        // announcement.
        try {
            users << auth::AppUser::fromFirestore(record.data());
        } catch (const std::exception &) {
            qDebug().noquote() << QString::fromLatin1("Skipping unreadable user record %1").arg(record.id());
        }
    }
    for (const auth::AppUser &user : users) {
        // One read per user, awaited in turn, so the time taken grows with the size of the firm.
        // The map gets an entry only where a boolean is stored; its absence is what tells the
        // recipient resolver that nothing is known.
        const cloud::DocumentSnapshot global = co_await store.doc(QString::fromLatin1("global_users/") + user.id()).get();
        if (!global.exists())
            continue;
        const auto active = global.data().find(QString::fromLatin1("isActive"));
        if (active != global.data().end() && active->second.isBoolean())
            activeByUserId.insert(user.id(), active->second.toBool());
    }
    co_return std::make_pair(users, activeByUserId);
}

// Brace-initialised maps stay out of the coroutines: GCC 12 cannot keep their temporary arrays
// in a coroutine frame.
cloud::MapValue failedOutcome(const QString &reason, qint64 nowMs)
{
    // Writes the same result fields as a delivery, with zero counts and empty lists, so readers
    // need no special case for failures. The empty recipient list also means that the read rule,
    // which looks for the user's id there, shows a failed announcement to managers and the root
    // alone.
    return {
        {QString::fromLatin1(CompanyAnnouncement::kStatusKey), textValue("failed")},
        {QString::fromLatin1(CompanyAnnouncement::kFailureReasonKey), cloud::Value(reason)},
        {QString::fromLatin1(CompanyAnnouncement::kResolvedRecipientUidsKey), cloud::Value(cloud::ArrayValue())},
        {QString::fromLatin1(CompanyAnnouncement::kResolvedRecipientCountKey), cloud::Value(0)},
        {QString::fromLatin1(CompanyAnnouncement::kSkippedNoTokenCountKey), cloud::Value(0)},
        {QString::fromLatin1(CompanyAnnouncement::kSkippedNoTokenUserIdsKey), cloud::Value(cloud::ArrayValue())},
        {QString::fromLatin1(CompanyAnnouncement::kDeliveredDeviceCountKey), cloud::Value(0)},
        {QString::fromLatin1(CompanyAnnouncement::kFailedDeviceCountKey), cloud::Value(0)},
        {QString::fromLatin1(CompanyAnnouncement::kSentAtKey), cloud::Value(cloud::Timestamp::fromMillisecondsSinceEpoch(nowMs))},
    };
}

cloud::MapValue inboxEntry(const CompanyAnnouncement &announcement, const QString &senderName)
{
    return {
        {QString::fromLatin1(NotificationInboxWriter::kTypeKey), textValue("announcement")},
        {QString::fromLatin1(NotificationInboxWriter::kRouteKey), textValue("announcement_detail")},
        {QString::fromLatin1(NotificationInboxWriter::kAnnouncementIdKey), cloud::Value(announcement.id())},
        {QString::fromLatin1(NotificationInboxWriter::kTitleKey), cloud::Value(announcement.title())},
        {QString::fromLatin1(NotificationInboxWriter::kBodyKey),
         cloud::Value(AnnouncementPushFormatter::formatPushBody(announcement.body(), senderName))},
    };
}

// Every recipient the back end could reach through the desktop inbox counts as delivered: this
// platform has no push service, so no recipient is skipped for want of a device token.
cloud::MapValue deliveredOutcome(const QString &senderName, const QStringList &recipientIds, int delivered, int failed, qint64 nowMs)
{
    QString status = QString::fromLatin1("sent");
    std::optional<QString> reason;
    // The order of the cases matters. No recipients comes first, as both counts are then zero and
    // would otherwise pass for sent. Of three recipients, 2 delivered and 1 failed gives partial,
    // 0 and 3 gives failed, and 2 and 0 gives sent, because a recipient whose write returned false
    // adds to neither count.
    if (recipientIds.isEmpty()) {
        status = QString::fromLatin1("failed");
        reason = QString::fromLatin1(AnnouncementDeliveryFunctions::kNoRecipients);
    } else if (delivered == 0 && failed > 0) {
        status = QString::fromLatin1("failed");
        reason = QString::fromLatin1(AnnouncementDeliveryFunctions::kDeliveryFailed);
    } else if (failed > 0) {
        status = QString::fromLatin1("partial");
    }
    cloud::MapValue outcome{
        {QString::fromLatin1(CompanyAnnouncement::kStatusKey), cloud::Value(status)},
        {QString::fromLatin1(CompanyAnnouncement::kSentByDisplayNameKey), cloud::Value(senderName)},
        {QString::fromLatin1(CompanyAnnouncement::kSentAtKey), cloud::Value(cloud::Timestamp::fromMillisecondsSinceEpoch(nowMs))},
        {QString::fromLatin1(CompanyAnnouncement::kResolvedRecipientUidsKey), cloud::Value(toArray(recipientIds))},
        {QString::fromLatin1(CompanyAnnouncement::kResolvedRecipientCountKey), cloud::Value(int(recipientIds.size()))},
        {QString::fromLatin1(CompanyAnnouncement::kSkippedNoTokenCountKey), cloud::Value(0)},
        {QString::fromLatin1(CompanyAnnouncement::kSkippedNoTokenUserIdsKey), cloud::Value(cloud::ArrayValue())},
        {QString::fromLatin1(CompanyAnnouncement::kDeliveredDeviceCountKey), cloud::Value(delivered)},
        {QString::fromLatin1(CompanyAnnouncement::kFailedDeviceCountKey), cloud::Value(failed)},
    };
    // The reason key is added only for a failure, so sent and partial outcomes do not carry it.
    if (reason)
        outcome[QString::fromLatin1(CompanyAnnouncement::kFailureReasonKey)] = cloud::Value(*reason);
    return outcome;
}

// The parameters are taken by value because the coroutine keeps them in its frame across the
// await; references could dangle there.
QCoro::Task<void> finishFailed(cloud::DocumentReference document, QString reason, qint64 nowMs)
{
    co_await document.update(failedOutcome(reason, nowMs));
}

QCoro::Task<void> completeAnnouncement(cloud::TriggerEvent event)
{
    if (event.deleted)
        co_return;
    // This cheap test on the event's own data ends the run triggered by the completing update
    // before it reads anything from the store.
    const auto status = event.after.find(QString::fromLatin1(CompanyAnnouncement::kStatusKey));
    if (status == event.after.end() || !status->second.isString() || status->second.toString() != QLatin1String("pending"))
        co_return;
    // Both keys are the placeholders in kPattern; renaming one there means renaming it here.
    const QString companyId = event.params.at(QString::fromLatin1("companyId"));
    const QString announcementId = event.params.at(QString::fromLatin1("id"));
    const cloud::DocumentReference document = event.store.doc(event.path);
    // An earlier run may have finished this document since the write that queued this one.
    const cloud::DocumentSnapshot current = co_await document.get();
    if (!current.exists())
        co_return;
    // Read once and passed on, so the cooldown is judged at the same instant that is stored as the
    // send time. The next cooldown therefore counts from here and not from the end of the inbox
    // writes.
    const qint64 nowMs = cloud::BackendClock::nowMs();

    std::optional<CompanyAnnouncement> announcement;
    try {
        announcement = CompanyAnnouncement::fromFirestore(current.data(), announcementId);
    } catch (const std::exception &) {
    }
    // A document that cannot be parsed is closed as failed, since leaving it pending would show it
    // as unfinished with no reason given.
    if (!announcement) {
        co_await finishFailed(document, QString::fromLatin1(AnnouncementDeliveryFunctions::kDeliveryFailed), nowMs);
        co_return;
    }
    if (announcement->status() != AnnouncementSendStatus::pending)
        co_return;

    // The creator comes from the sign-in that wrote the document, never from its fields.
    std::optional<auth::AppUser> sender;
    // On a mismatch the lookup is skipped and the sender stays empty, so a document written in
    // someone else's name ends with the same reason as a sender without the role.
    if (event.createdBy == announcement->sentByUserId())
        sender = co_await permittedSender(event.store, companyId, event.createdBy);
    if (!sender) {
        co_await finishFailed(document, QString::fromLatin1(AnnouncementDeliveryFunctions::kSenderNotPermitted), nowMs);
        co_return;
    }
    // Checked after the sender, so someone who may not announce gets that reason and not the
    // cooldown's.
    const bool coolingDown = co_await cooldownRunning(event.store, companyId, nowMs);
    if (coolingDown) {
        co_await finishFailed(document, QString::fromLatin1(CompanyAnnouncement::kSendIntervalNotElapsed), nowMs);
        co_return;
    }

    const std::pair<QList<auth::AppUser>, QMap<QString, bool>> firm = co_await firmUsers(event.store, companyId);
    const QList<auth::AppUser> recipients =
        AnnouncementRecipientEstimator::resolveActiveRecipients(firm.second, true, firm.first, announcement->targeting(), sender->id());
    // Taken from the sender's user record; the outcome stores it in place of the display name the
    // client wrote.
    const QString senderName = AnnouncementPushFormatter::resolveSenderDisplayName(sender->email(), sender->name());

    QStringList recipientIds;
    int delivered = 0;
    int failed = 0;
    for (const auth::AppUser &recipient : recipients) {
        recipientIds << recipient.id();
        const cloud::MapValue entry = inboxEntry(*announcement, senderName);
        // The error comes back as a value, so one unreachable inbox is counted and the loop goes
        // on. The entry id derives from the announcement, so a repeated run names the same entry
        // for each recipient.
        const core::Caught<bool> written =
            co_await core::caught(NotificationInboxWriter::writeEntry(event.store, companyId, recipient.id(),
                                                                      QString::fromLatin1("announcement_") + announcementId, entry));
        if (written.error) {
            ++failed;
            qDebug().noquote() << QString::fromLatin1("Announcement %1 could not reach the inbox of %2").arg(announcementId, recipient.id());
        } else if (*written.value) {
            ++delivered;
        }
    }

    // Written last, so the announcement stays pending until each recipient has been tried and the
    // counts are final.
    co_await document.update(deliveredOutcome(senderName, recipientIds, delivered, failed, nowMs));
}

} // namespace

void AnnouncementDeliveryFunctions::registerIn(cloud::TriggerRegistry &registry)
{
    registry.registerTrigger(kCompleteAnnouncement, kPattern, completeAnnouncement);
}

} // namespace features::announcements
