/*
 * Builds announcement records from stored documents, produces the map that creates a new document,
 * and makes changed copies of a record. Reading goes key by key through AnnouncementRecordReading,
 * which decides what a missing or mistyped field does, while writing covers just the fields known
 * at creation. Delivery results are therefore read here but not part of the create map. The
 * copying methods leave the original untouched, and those that take an id list keep the matching
 * count in step.
 */
#include "features/announcements/domain/company_announcement.h"

#include "cloud/documents/timestamp.h"
#include "features/announcements/domain/announcement_record_reading.h"

namespace features::announcements {

namespace {

// An absent field becomes an empty string, so callers can't tell it from a stored empty text.
// Fields where that difference matters, such as the failure reason, are read with optionalText
// directly.
QString text(const cloud::MapValue &data, const char *key)
{
    return AnnouncementRecordReading::optionalText(data, key).value_or(QString());
}

} // namespace

CompanyAnnouncement::CompanyAnnouncement(QString id, QString title, QString body, QString sentByUserId, QString sentByDisplayName,
                                         std::optional<QDateTime> createdAt, AnnouncementTargeting targeting)
    : id_(std::move(id))
    , title_(std::move(title))
    , body_(std::move(body))
    , sentByUserId_(std::move(sentByUserId))
    , sentByDisplayName_(std::move(sentByDisplayName))
    , createdAt_(std::move(createdAt))
    , targeting_(std::move(targeting))
{
}

CompanyAnnouncement CompanyAnnouncement::fromFirestore(const cloud::MapValue &data, const QString &documentId)
{
    CompanyAnnouncement record;
    // The id comes from the document's own name. An "id" field inside the data is not consulted,
    // even if it differs.
    record.id_ = documentId;
    const auto targeting = data.find(QString::fromLatin1(kTargetingKey));
    // Without a map under this key the record keeps a default AnnouncementTargeting, and the rest
    // of the document is still read.
    if (targeting != data.end() && targeting->second.isMap())
        record.targeting_ = AnnouncementTargeting::fromFirestore(targeting->second.toMap());
    record.title_ = text(data, kTitleKey);
    record.body_ = text(data, kBodyKey);
    record.sentByUserId_ = text(data, kSentByUserIdKey);
    record.sentByDisplayName_ = text(data, kSentByDisplayNameKey);
    // A missing status reaches the parser as an empty string, so the parser picks the status for
    // that case too.
    record.status_ = parseAnnouncementSendStatus(text(data, kStatusKey));
    record.createdAt_ = AnnouncementRecordReading::dateTime(data, kCreatedAtKey);
    record.sentAt_ = AnnouncementRecordReading::dateTime(data, kSentAtKey);
    record.resolvedRecipientUids_ = AnnouncementRecordReading::stringList(data, kResolvedRecipientUidsKey);
    record.skippedNoTokenUserIds_ = AnnouncementRecordReading::stringList(data, kSkippedNoTokenUserIdsKey);
    // Counts are read from their own keys and not worked out from the lists above. A document with
    // three recipient ids and no count gives a list of three and a count of 0.
    record.resolvedRecipientCount_ = AnnouncementRecordReading::integer(data, kResolvedRecipientCountKey, 0);
    record.skippedNoTokenCount_ = AnnouncementRecordReading::integer(data, kSkippedNoTokenCountKey, 0);
    record.deliveredDeviceCount_ = AnnouncementRecordReading::integer(data, kDeliveredDeviceCountKey, 0);
    record.failedDeviceCount_ = AnnouncementRecordReading::integer(data, kFailedDeviceCountKey, 0);
    record.failureReason_ = AnnouncementRecordReading::optionalText(data, kFailureReasonKey);
    // A document without a version is taken to have the current one, 1.
    record.schemaVersion_ = AnnouncementRecordReading::integer(data, kSchemaVersionKey, kSchemaVersion);
    // Read for its type only; nothing shows it.
    AnnouncementRecordReading::optionalText(data, kTargetingLabelKey);
    return record;
}

// The status is written as pending and the version as kSchemaVersion, whatever this record holds.
// The creation time is the argument, not createdAt_, so a record made without a time can still be
// written. QDateTime counts in milliseconds, hence the factor: 1,500 ms becomes 1,500,000
// microseconds, and the last three digits are 0.
cloud::MapValue CompanyAnnouncement::toCreateFirestore(const QDateTime &createdAt) const
{
    return {
        {QString::fromLatin1(kIdKey), cloud::Value(id_)},
        {QString::fromLatin1(kTitleKey), cloud::Value(title_)},
        {QString::fromLatin1(kBodyKey), cloud::Value(body_)},
        {QString::fromLatin1(kStatusKey), cloud::Value(announcementSendStatusName(AnnouncementSendStatus::pending))},
        {QString::fromLatin1(kSentByUserIdKey), cloud::Value(sentByUserId_)},
        {QString::fromLatin1(kSentByDisplayNameKey), cloud::Value(sentByDisplayName_)},
        {QString::fromLatin1(kCreatedAtKey), cloud::Value(cloud::Timestamp::fromMicrosecondsSinceEpoch(createdAt.toMSecsSinceEpoch() * 1000))},
        {QString::fromLatin1(kTargetingKey), cloud::Value(targeting_.toFirestore())},
        {QString::fromLatin1(kSchemaVersionKey), cloud::Value(kSchemaVersion)},
    };
}

CompanyAnnouncement CompanyAnnouncement::withStatus(AnnouncementSendStatus status) const
{
    CompanyAnnouncement copy = *this;
    copy.status_ = status;
    return copy;
}

CompanyAnnouncement CompanyAnnouncement::withSentAt(std::optional<QDateTime> sentAt) const
{
    CompanyAnnouncement copy = *this;
    copy.sentAt_ = std::move(sentAt);
    return copy;
}

CompanyAnnouncement CompanyAnnouncement::withResolvedRecipientUids(QStringList uids) const
{
    CompanyAnnouncement copy = *this;
    // The size must be taken before the list is moved from on the next line; afterwards the count
    // could come out as 0.
    copy.resolvedRecipientCount_ = int(uids.size());
    copy.resolvedRecipientUids_ = std::move(uids);
    return copy;
}

CompanyAnnouncement CompanyAnnouncement::withDeliveredDeviceCount(int count) const
{
    CompanyAnnouncement copy = *this;
    copy.deliveredDeviceCount_ = count;
    return copy;
}

CompanyAnnouncement CompanyAnnouncement::withSkippedNoTokenUserIds(QStringList uids) const
{
    CompanyAnnouncement copy = *this;
    // Counted before the move, for the same reason as the recipient count.
    copy.skippedNoTokenCount_ = int(uids.size());
    copy.skippedNoTokenUserIds_ = std::move(uids);
    return copy;
}

CompanyAnnouncement CompanyAnnouncement::withFailureReason(std::optional<QString> reason) const
{
    CompanyAnnouncement copy = *this;
    copy.failureReason_ = std::move(reason);
    return copy;
}

} // namespace features::announcements
