#pragma once

#include "cloud/documents/value.h"
#include "features/announcements/domain/announcement_send_status.h"
#include "features/announcements/domain/announcement_targeting.h"
#include "features/features_namespace.h"

#include <QDateTime>
#include <QString>
#include <QStringList>

#include <optional>

namespace features::announcements {

// One announcement of a tenant: what the sender wrote and, once the back end has finished, who
// received it and how delivery went. Immutable; the `with...` setters make copies.
//
// Reading is forgiving where a wrong kind can be told apart from absence (targeting, id lists,
// dates fall back), but a text or number field holding another kind fails the read with
// FormatException, so a damaged document reaches the listener as an error.
class CompanyAnnouncement {
public:
    static constexpr int kSchemaVersion = 1;
    static constexpr int kMaxTitleLength = 50;
    static constexpr int kMaxBodyLength = 500;

    static constexpr const char *kIdKey = "id";
    static constexpr const char *kTitleKey = "title";
    static constexpr const char *kBodyKey = "body";
    static constexpr const char *kStatusKey = "status";
    static constexpr const char *kSentByUserIdKey = "sentByUserId";
    static constexpr const char *kSentByDisplayNameKey = "sentByDisplayName";
    static constexpr const char *kCreatedAtKey = "createdAt";
    static constexpr const char *kSentAtKey = "sentAt";
    static constexpr const char *kTargetingKey = "targeting";
    static constexpr const char *kResolvedRecipientUidsKey = "resolvedRecipientUids";
    static constexpr const char *kResolvedRecipientCountKey = "resolvedRecipientCount";
    static constexpr const char *kSkippedNoTokenCountKey = "skippedNoTokenCount";
    static constexpr const char *kSkippedNoTokenUserIdsKey = "skippedNoTokenUserIds";
    static constexpr const char *kDeliveredDeviceCountKey = "deliveredDeviceCount";
    static constexpr const char *kFailedDeviceCountKey = "failedDeviceCount";
    static constexpr const char *kFailureReasonKey = "failureReason";
    static constexpr const char *kSchemaVersionKey = "schemaVersion";
    static constexpr const char *kTargetingLabelKey = "targetingLabel";

    // The failure reason of an announcement refused by the back end's cooldown.
    static constexpr const char *kSendIntervalNotElapsed = "send_interval_not_elapsed";

    // A record as it is made for sending: pending, no recipients, all counts 0.
    CompanyAnnouncement(QString id, QString title, QString body, QString sentByUserId, QString sentByDisplayName,
                        std::optional<QDateTime> createdAt, AnnouncementTargeting targeting);
    CompanyAnnouncement() = default;

    static CompanyAnnouncement fromFirestore(const cloud::MapValue &data, const QString &documentId);
    // The nine keys written when the announcement is created; "createdAt" as the timestamp of
    // `createdAt` to the microsecond.
    cloud::MapValue toCreateFirestore(const QDateTime &createdAt) const;

    const QString &id() const { return id_; }
    const QString &title() const { return title_; }
    const QString &body() const { return body_; }
    AnnouncementSendStatus status() const { return status_; }
    const QString &sentByUserId() const { return sentByUserId_; }
    const QString &sentByDisplayName() const { return sentByDisplayName_; }
    const std::optional<QDateTime> &createdAt() const { return createdAt_; }
    const std::optional<QDateTime> &sentAt() const { return sentAt_; }
    const AnnouncementTargeting &targeting() const { return targeting_; }
    const QStringList &resolvedRecipientUids() const { return resolvedRecipientUids_; }
    int resolvedRecipientCount() const { return resolvedRecipientCount_; }
    int skippedNoTokenCount() const { return skippedNoTokenCount_; }
    const QStringList &skippedNoTokenUserIds() const { return skippedNoTokenUserIds_; }
    int deliveredDeviceCount() const { return deliveredDeviceCount_; }
    int failedDeviceCount() const { return failedDeviceCount_; }
    const std::optional<QString> &failureReason() const { return failureReason_; }
    int schemaVersion() const { return schemaVersion_; }

    CompanyAnnouncement withStatus(AnnouncementSendStatus status) const;
    CompanyAnnouncement withSentAt(std::optional<QDateTime> sentAt) const;
    CompanyAnnouncement withResolvedRecipientUids(QStringList uids) const;
    CompanyAnnouncement withDeliveredDeviceCount(int count) const;
    CompanyAnnouncement withSkippedNoTokenUserIds(QStringList uids) const;
    CompanyAnnouncement withFailureReason(std::optional<QString> reason) const;

private:
    QString id_;
    QString title_;
    QString body_;
    AnnouncementSendStatus status_ = AnnouncementSendStatus::pending;
    QString sentByUserId_;
    QString sentByDisplayName_;
    std::optional<QDateTime> createdAt_;
    std::optional<QDateTime> sentAt_;
    AnnouncementTargeting targeting_;
    QStringList resolvedRecipientUids_;
    int resolvedRecipientCount_ = 0;
    int skippedNoTokenCount_ = 0;
    QStringList skippedNoTokenUserIds_;
    int deliveredDeviceCount_ = 0;
    int failedDeviceCount_ = 0;
    std::optional<QString> failureReason_;
    int schemaVersion_ = kSchemaVersion;
};

} // namespace features::announcements
