/*
 * Turns a discount request into JSON and back, and makes changed copies of it. Reading is strict
 * about the texts that identify the request and about its request date, and throws without them.
 * Details of its completion or rejection that are missing or unreadable become empty instead, so
 * they never make the whole request unreadable. Dates pass through OfferDateText in both
 * directions, with extra work on reading to keep the microseconds.
 */
#include "features/offers/models/discount_request.h"
#include "features/features_namespace.h"

#include "core/utils/format_exception.h"
#include "features/offers/domain/offer_date_text.h"

#include <QJsonValue>
#include <QRegularExpression>

namespace features::offers {

namespace {

// toJson and fromJson share these keys, so both sides stay in step. Changing the text of a key
// cuts off requests already stored under the old one: a required field then throws, an optional
// one reads as not set.
const QString kId = QStringLiteral("id");
const QString kOfferId = QStringLiteral("offerId");
const QString kOfferNumber = QStringLiteral("offerNumber");
const QString kCustomerTitle = QStringLiteral("customerTitle");
const QString kRequestedByUserId = QStringLiteral("requestedByUserId");
const QString kAssignedManagerUserId = QStringLiteral("assignedManagerUserId");
const QString kReason = QStringLiteral("reason");
const QString kStatus = QStringLiteral("status");
const QString kRequestedAt = QStringLiteral("requestedAt");
const QString kCompletedAt = QStringLiteral("completedAt");
const QString kCompletedByUserId = QStringLiteral("completedByUserId");
const QString kRejectedAt = QStringLiteral("rejectedAt");
const QString kRejectedByUserId = QStringLiteral("rejectedByUserId");
const QString kRejectionReason = QStringLiteral("rejectionReason");
const QString kRequestedFromExistingOfferDetail = QStringLiteral("requestedFromExistingOfferDetail");
const QString kSchemaVersionKey = QStringLiteral("schemaVersion");

// Only the type is checked: an empty text is accepted as a value.
QString requiredText(const QJsonObject &json, const QString &key)
{
    const QJsonValue value = json.value(key);
    if (!value.isString())
        throw FormatException(QStringLiteral("Discount request field \"%1\" is missing or not a text").arg(key));
    return value.toString();
}

// A value of another type reads the same as a missing key, while an empty text stays a value that
// is set.
std::optional<QString> optionalText(const QJsonObject &json, const QString &key)
{
    const QJsonValue value = json.value(key);
    return value.isString() ? std::optional(value.toString()) : std::nullopt;
}

// A non-empty text that parses; anything else is no date.
std::optional<cloud::Timestamp> lenientDate(const QJsonObject &json, const QString &key)
{
    const QJsonValue value = json.value(key);
    if (!value.isString() || value.toString().isEmpty())
        return std::nullopt;
    return DiscountRequest::tryParseDate(value.toString());
}

} // namespace

// The status is always replaced, but the other fields do not follow it: a completed request copied
// with the status pending still has its completion date and user.
DiscountRequest DiscountRequest::copyWith(DiscountRequestStatus newStatus, std::optional<cloud::Timestamp> newCompletedAt,
                                          std::optional<QString> newCompletedByUserId,
                                          std::optional<cloud::Timestamp> newRejectedAt,
                                          std::optional<QString> newRejectedByUserId,
                                          std::optional<QString> newRejectionReason) const
{
    DiscountRequest copy = *this;
    copy.status = newStatus;
    if (newCompletedAt)
        copy.completedAt = newCompletedAt;
    if (newCompletedByUserId)
        copy.completedByUserId = std::move(newCompletedByUserId);
    if (newRejectedAt)
        copy.rejectedAt = newRejectedAt;
    if (newRejectedByUserId)
        copy.rejectedByUserId = std::move(newRejectedByUserId);
    if (newRejectionReason)
        copy.rejectionReason = std::move(newRejectionReason);
    return copy;
}

QString DiscountRequest::formatDate(const cloud::Timestamp &instant)
{
    return OfferDateText::formatLocal(instant);
}

std::optional<cloud::Timestamp> DiscountRequest::tryParseDate(const QString &text)
{
    const std::optional<QDateTime> parsed = OfferDateText::tryParse(text);
    if (!parsed)
        return std::nullopt;
    // The shared parser stops at the millisecond; the digits after it are this record's own.
    static const QRegularExpression fraction(QStringLiteral(R"(T\d\d:?\d\d:?\d\d[.,](\d+))"));
    // The fraction is searched for only behind hours, minutes and seconds, with or without colons,
    // and after a point or a comma. Text without such a fraction adds nothing below the
    // millisecond.
    const QRegularExpressionMatch match = fraction.match(text);
    // Takes the fourth to sixth digits and fills up with zeros on the right, since they are
    // decimal places. For "T10:20:30.1234" this is "4", then "400", so 400 microseconds; without
    // the filling it would be 4. A fraction of ".12" gives "000", and digits after the sixth are
    // dropped.
    const qint64 belowMillisecond =
        match.hasMatch() ? match.captured(1).mid(3, 3).leftJustified(3, QLatin1Char('0')).toLongLong() : 0;
    // The two parts do not overlap: 5123 milliseconds and 400 microseconds make 5,123,400.
    return cloud::Timestamp::fromMicrosecondsSinceEpoch(parsed->toMSecsSinceEpoch() * 1000 + belowMillisecond);
}

QJsonObject DiscountRequest::toJson() const
{
    QJsonObject json;
    json.insert(kId, id);
    json.insert(kOfferId, offerId);
    json.insert(kOfferNumber, offerNumber);
    json.insert(kCustomerTitle, customerTitle);
    json.insert(kRequestedByUserId, requestedByUserId);
    json.insert(kAssignedManagerUserId, assignedManagerUserId);
    json.insert(kReason, reason);
    json.insert(kStatus, DiscountRequestStatusStorage::storageValue(status));
    json.insert(kRequestedAt, formatDate(requestedAt));
    if (completedAt)
        json.insert(kCompletedAt, formatDate(*completedAt));
    // Unlike the rejection reason below, an empty user id that is set is written out and reads
    // back as set.
    if (completedByUserId)
        json.insert(kCompletedByUserId, *completedByUserId);
    if (rejectedAt)
        json.insert(kRejectedAt, formatDate(*rejectedAt));
    if (rejectedByUserId)
        json.insert(kRejectedByUserId, *rejectedByUserId);
    // An empty reason comes back from fromJson as none, so a request holding one does not compare
    // equal to itself after a round trip.
    if (rejectionReason && !rejectionReason->isEmpty())
        json.insert(kRejectionReason, *rejectionReason);
    if (requestedFromExistingOfferDetail)
        json.insert(kRequestedFromExistingOfferDetail, true);
    // Writes the version the record carries, not the current constant: a request read with version
    // 2 is stored as 2 again.
    json.insert(kSchemaVersionKey, schemaVersion);
    return json;
}

DiscountRequest DiscountRequest::fromJson(const QJsonObject &json)
{
    DiscountRequest request;
    request.id = requiredText(json, kId);
    request.offerId = requiredText(json, kOfferId);
    request.offerNumber = requiredText(json, kOfferNumber);
    request.customerTitle = requiredText(json, kCustomerTitle);
    request.requestedByUserId = requiredText(json, kRequestedByUserId);
    request.assignedManagerUserId = requiredText(json, kAssignedManagerUserId);
    // toJson always writes the reason, even when empty, but a request without the key is still
    // read, with an empty one.
    request.reason = optionalText(json, kReason).value_or(QString());
    // A missing status, or one that is not a text, is passed on as none;
    // DiscountRequestStatusStorage decides what it means.
    request.status = DiscountRequestStatusStorage::fromStorageValue(optionalText(json, kStatus));
    // The request date has no fallback, unlike the completion and rejection dates read below
    // through lenientDate, because the field is not optional in the record.
    const QJsonValue requestedAt = json.value(kRequestedAt);
    const std::optional<cloud::Timestamp> requested =
        requestedAt.isString() ? tryParseDate(requestedAt.toString()) : std::nullopt;
    if (!requested)
        throw FormatException(QStringLiteral("Discount request field \"requestedAt\" is not an ISO 8601 date-time"));
    request.requestedAt = *requested;
    request.completedAt = lenientDate(json, kCompletedAt);
    request.completedByUserId = optionalText(json, kCompletedByUserId);
    request.rejectedAt = lenientDate(json, kRejectedAt);
    request.rejectedByUserId = optionalText(json, kRejectedByUserId);
    request.rejectionReason = optionalText(json, kRejectionReason);
    const QJsonValue existing = json.value(kRequestedFromExistingOfferDetail);
    // Only a JSON true counts. The text "true" or the number 1 reads as false, the same as a
    // missing key.
    request.requestedFromExistingOfferDetail = existing.isBool() && existing.toBool();
    const QJsonValue version = json.value(kSchemaVersionKey);
    // A missing version, or one that is no number, reads as the current version. So does a number
    // that is not whole, because toInt then returns its default: 2.5 becomes 3.
    request.schemaVersion = version.isDouble() ? version.toInt(kSchemaVersion) : kSchemaVersion;
    return request;
}

} // namespace features::offers
