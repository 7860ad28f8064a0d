#pragma once

#include "cloud/documents/timestamp.h"
#include "cloud/documents/value.h"
#include "features/features_namespace.h"
#include "features/orders/domain/financial_record_cost_snapshot.h"

#include <QJsonObject>
#include <QString>

#include <optional>

namespace cloud {
class DocumentSnapshot;
}

namespace features::orders {

// The accounting snapshot of an order, taken when it is approved and again each time a revision
// of it is approved: the price of one unit and the terms of the offer then in force, and what the
// tank cost in lira at that moment. Stored in "financial_records" under `documentId`.
struct FinancialRecord {
    static constexpr qint64 kSchemaVersion = 3;

    QString id;
    QString orderId;
    qint64 workOrderNumber = 0;
    // The offer whose price is recorded (the revision offer for a revision's record) and its
    // number for this unit.
    QString sourceOfferId;
    QString sourceOfferNumber;
    QString customerTitle;
    QString currency;
    bool isVatFree = false;
    double priceExclVat = 0.0;
    double priceInclVat = 0.0;
    qint64 quantity = 1;
    bool isShippingExcluded = false;
    bool isAssemblyExcluded = false;
    QString paymentType;
    std::optional<double> exchangeRate;
    cloud::Timestamp approvedAt;
    std::optional<QString> approvedByUserId;
    qint64 revisionNumber = 0;
    std::optional<QString> orderRevisionId;
    std::optional<FinancialRecordCostSnapshot> costSnapshot;
    qint64 schemaVersion = kSchemaVersion;

    // The order's own approval is filed under the order id; revision n under "<order>_rev_<n>".
    static QString documentId(const QString &orderId, qint64 revisionNumber);

    // The part of a record that a change of the offer's price may alter. A rate not given keeps
    // the old one; `clearExchangeRate` removes it.
    struct PricingChanges {
        std::optional<QString> currency;
        std::optional<bool> isVatFree;
        std::optional<double> priceExclVat;
        std::optional<double> priceInclVat;
        std::optional<bool> isShippingExcluded;
        std::optional<bool> isAssemblyExcluded;
        std::optional<QString> paymentType;
        std::optional<double> exchangeRate;
        bool clearExchangeRate = false;
    };
    FinancialRecord copyWith(const PricingChanges &changes) const;
    // "currency", "isVatFree", "priceExclVat", "priceInclVat", "isShippingExcluded",
    // "isAssemblyExcluded", "paymentType", and "exchangeRate" when set.
    QJsonObject toPricingWriteFields() const;

    QJsonObject toJson() const;
    // "approvedAt" and the snapshot's "capturedAt" as timestamps; written whole.
    cloud::MapValue toFirestore() const;
    // Throws core::FormatException on a missing required key, a value of the wrong kind or a
    // "costSnapshot" that is not a map.
    static FinancialRecord fromJson(const QJsonObject &json);
    // The document id replaces any stored "id"; a date that is neither a timestamp nor a text
    // throws core::FormatException "Unsupported financial record date value: " + value.
    static FinancialRecord fromFirestore(const QString &documentId, const cloud::MapValue &data);
    static FinancialRecord fromDocument(const cloud::DocumentSnapshot &doc);

    friend bool operator==(const FinancialRecord &, const FinancialRecord &) = default;
};

} // namespace features::orders
