#pragma once

#include "cloud/documents/timestamp.h"
#include "features/features_namespace.h"
#include "features/offers/models/discount_request_status.h"

#include <QJsonObject>
#include <QString>

#include <optional>

namespace features::offers {

// A sales user's request that a manager grant a larger discount on one offer. The offer's
// number and customer are copied in as they were when the request was made.
//
// Dates are instants to the microsecond; their text form is the local date-time without a zone.
struct DiscountRequest {
    static constexpr int kSchemaVersion = 3;

    QString id;
    QString offerId;
    QString offerNumber;
    QString customerTitle;
    QString requestedByUserId;
    QString assignedManagerUserId;
    QString reason;
    DiscountRequestStatus status = DiscountRequestStatus::pending;
    cloud::Timestamp requestedAt;
    std::optional<cloud::Timestamp> completedAt;
    std::optional<QString> completedByUserId;
    std::optional<cloud::Timestamp> rejectedAt;
    std::optional<QString> rejectedByUserId;
    std::optional<QString> rejectionReason;
    bool requestedFromExistingOfferDetail = false;
    int schemaVersion = kSchemaVersion;

    // A value not given keeps the old one; nothing can be cleared.
    DiscountRequest copyWith(DiscountRequestStatus newStatus, std::optional<cloud::Timestamp> newCompletedAt = std::nullopt,
                             std::optional<QString> newCompletedByUserId = std::nullopt,
                             std::optional<cloud::Timestamp> newRejectedAt = std::nullopt,
                             std::optional<QString> newRejectedByUserId = std::nullopt,
                             std::optional<QString> newRejectionReason = std::nullopt) const;

    // Optional keys only when set; "rejectionReason" only when not empty;
    // "requestedFromExistingOfferDetail" only when true.
    QJsonObject toJson() const;
    // Throws core::FormatException when a required text is missing or not a text, or when
    // "requestedAt" is not an ISO 8601 date-time.
    static DiscountRequest fromJson(const QJsonObject &json);

    // The local date-time of `instant` as ISO 8601 text without a zone, microseconds kept.
    static QString formatDate(const cloud::Timestamp &instant);
    // Microseconds kept; none for text that is not an ISO 8601 date-time.
    static std::optional<cloud::Timestamp> tryParseDate(const QString &text);

    bool operator==(const DiscountRequest &) const = default;
};

} // namespace features::offers
