#pragma once

#include "cloud/documents/timestamp.h"
#include "cloud/documents/value.h"
#include "features/features_namespace.h"
#include "features/orders/domain/order_revision_enums.h"
#include "features/orders/domain/order_revision_requested_configuration.h"

#include <QJsonObject>
#include <QString>
#include <QStringList>

#include <optional>

namespace cloud {
class DocumentSnapshot;
}

namespace features::orders {

struct OrderRevisionCopyWith;

// A request to change the tank of an approved order: what is asked for and why, who bears the
// operational cost, the revision offer made for it and the customer's answer. Stored in
// "order_revisions" under the product root with its `id` as document id, and in the device cache.
struct OrderRevision {
    static constexpr qint64 kSchemaVersion = 2;

    QString id;
    QString orderId;
    qint64 revisionNumber = 1;
    std::optional<QString> revisionOfferId;
    std::optional<QString> revisionOfferNumber;
    OrderRevisionRequestedConfiguration requestedConfiguration;
    OrderRevisionReason reason = OrderRevisionReason::other;
    QString reasonNote;
    std::optional<OrderRevisionOperationalCostBearer> operationalCostBearer;
    double operationalCostInclVat = 0.0;
    OrderRevisionStatus status = OrderRevisionStatus::pendingOffer;
    cloud::Timestamp requestedAt;
    std::optional<QString> requestedByUserId;
    std::optional<cloud::Timestamp> offerCreatedAt;
    std::optional<QString> offerCreatedByUserId;
    std::optional<cloud::Timestamp> customerApprovedAt;
    std::optional<QString> customerApprovedByUserId;
    std::optional<cloud::Timestamp> rejectedAt;
    std::optional<QString> rejectedByUserId;
    std::optional<QString> rejectionReason;
    // Shared by the revisions of one request made over several orders of the same offer.
    std::optional<QString> revisionGroupId;
    // The orders of such a request, the requesting order first; empty for a single order.
    QStringList groupedOrderIds;
    qint64 schemaVersion = kSchemaVersion;

    OrderRevision copyWith(const OrderRevisionCopyWith &changes) const;

    // `groupedOrderIds` when it names two or more orders, else this revision's own order.
    QStringList effectiveGroupedOrderIds() const;
    bool isGrouped() const;
    bool isPending() const { return OrderRevisionStatusStorage::isPending(status); }

    QJsonObject toJson() const;
    // The map with "requestedAt", "offerCreatedAt", "customerApprovedAt" and "rejectedAt" as
    // timestamps; written whole.
    cloud::MapValue toFirestore() const;
    // Reads the current layout and the first one (configuration at the top level, technical and
    // commercial approval keys); throws core::FormatException on a damaged record.
    static OrderRevision fromJson(const QJsonObject &json);
    // The document id replaces any stored "id"; a "requestedAt" that is neither a timestamp nor a
    // text throws core::FormatException "Unsupported order revision date value: " + value.
    static OrderRevision fromFirestore(const QString &documentId, const cloud::MapValue &data);
    static OrderRevision fromDocument(const cloud::DocumentSnapshot &doc);

    friend bool operator==(const OrderRevision &, const OrderRevision &) = default;
};

// The changes of one copy of a revision; a value not given keeps the field, and a flag wins over
// a value given for the same fields. The revision's identity, request and grouping never change.
struct OrderRevisionCopyWith {
    std::optional<OrderRevisionStatus> status;
    std::optional<OrderRevisionReason> reason;
    std::optional<QString> reasonNote;
    std::optional<OrderRevisionOperationalCostBearer> operationalCostBearer;
    std::optional<double> operationalCostInclVat;
    std::optional<QString> revisionOfferId;
    std::optional<QString> revisionOfferNumber;
    std::optional<cloud::Timestamp> offerCreatedAt;
    std::optional<QString> offerCreatedByUserId;
    std::optional<cloud::Timestamp> customerApprovedAt;
    std::optional<QString> customerApprovedByUserId;
    std::optional<cloud::Timestamp> rejectedAt;
    std::optional<QString> rejectedByUserId;
    std::optional<QString> rejectionReason;

    // Drops the revision offer's id and number.
    bool clearRevisionOffer = false;
    // Drops the bearer and sets the cost to 0.
    bool clearOperationalCost = false;
    // Drops the rejection's time, user and reason.
    bool clearRejection = false;
};

} // namespace features::orders
