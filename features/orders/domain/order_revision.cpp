/*
 * Copies, groups and converts order revisions between the struct, JSON and Firestore documents.
 * JSON is the common form: toFirestore starts from toJson and then corrects the types that JSON
 * cannot carry, and fromFirestore flattens a document into JSON and hands it to fromJson. One
 * parser therefore serves both stores and both layouts, and a new field has to be added to toJson
 * and fromJson, plus toFirestore if it is a date or must stay a double.
 */
#include "features/orders/domain/order_revision.h"
#include "features/features_namespace.h"

#include "cloud/documents/document_snapshot.h"
#include "core/utils/firestore_json.h"
#include "features/orders/domain/order_date_text.h"
#include "features/orders/domain/order_document_dates.h"
#include "features/orders/domain/order_json_reader.h"

#include <QJsonArray>

namespace features::orders {

namespace {

const QString kId = QStringLiteral("id");
const QString kOrderId = QStringLiteral("orderId");
const QString kRevisionNumber = QStringLiteral("revisionNumber");
const QString kRevisionOfferId = QStringLiteral("revisionOfferId");
const QString kRevisionOfferNumber = QStringLiteral("revisionOfferNumber");
const QString kRequestedConfiguration = QStringLiteral("requestedConfiguration");
const QString kReason = QStringLiteral("reason");
const QString kReasonNote = QStringLiteral("reasonNote");
const QString kOperationalCostBearer = QStringLiteral("operationalCostBearer");
const QString kOperationalCostInclVat = QStringLiteral("operationalCostInclVat");
const QString kStatus = QStringLiteral("status");
const QString kRequestedAt = QStringLiteral("requestedAt");
const QString kRequestedByUserId = QStringLiteral("requestedByUserId");
const QString kOfferCreatedAt = QStringLiteral("offerCreatedAt");
const QString kOfferCreatedByUserId = QStringLiteral("offerCreatedByUserId");
const QString kCustomerApprovedAt = QStringLiteral("customerApprovedAt");
const QString kCustomerApprovedByUserId = QStringLiteral("customerApprovedByUserId");
const QString kRejectedAt = QStringLiteral("rejectedAt");
const QString kRejectedByUserId = QStringLiteral("rejectedByUserId");
const QString kRejectionReason = QStringLiteral("rejectionReason");
const QString kRevisionGroupId = QStringLiteral("revisionGroupId");
const QString kGroupedOrderIds = QStringLiteral("groupedOrderIds");
// Named with "Key" because OrderRevision has a member kSchemaVersion, which would hide a constant
// of that name inside the member functions.
const QString kSchemaVersionKey = QStringLiteral("schemaVersion");
// The first layout's names of the two approval steps.
const QString kTechnicalApprovedAt = QStringLiteral("technicalApprovedAt");
const QString kTechnicalApprovedByUserId = QStringLiteral("technicalApprovedByUserId");
const QString kCommercialApprovedAt = QStringLiteral("commercialApprovedAt");
const QString kCommercialApprovedByUserId = QStringLiteral("commercialApprovedByUserId");

// An unset value leaves no key rather than a null. Works for types that QJsonValue accepts
// directly; dates and enums need turning into text first and are written in other ways.
template <class T>
void insertWhenSet(QJsonObject &json, const QString &key, const std::optional<T> &value)
{
    if (value)
        json.insert(key, *value);
}

void insertDateWhenSet(QJsonObject &json, const QString &key, const std::optional<cloud::Timestamp> &value)
{
    if (value)
        json.insert(key, OrderDateText::format(*value));
}

// A missing key, a null, a number or an empty text all give no value, and none of them fails the
// read. A stored revisionOfferId of "" thus means that there is no offer.
std::optional<QString> nonEmptyText(const QJsonObject &json, const QString &key)
{
    const QJsonValue value = json.value(key);
    if (value.isString() && !value.toString().isEmpty())
        return value.toString();
    return std::nullopt;
}

// For fields that are themselves optional. An unset change means "keep", so a change can never
// empty a field; the clear flags of OrderRevisionCopyWith exist for that.
template <class T>
void take(std::optional<T> &field, const std::optional<T> &value)
{
    if (value)
        field = value;
}

// For plain fields such as status. Given an optional field, T would be deduced once as the
// optional and once as its content, so this template drops out and the one above is chosen without
// ambiguity.
template <class T>
void take(T &field, const std::optional<T> &value)
{
    if (value)
        field = *value;
}

} // namespace

// Starts from a full copy, so whatever OrderRevisionCopyWith has no member for, such as the ids,
// the requested configuration and the grouping, carries over untouched. A field added to that
// struct has no effect until it gets its own take line here.
OrderRevision OrderRevision::copyWith(const OrderRevisionCopyWith &c) const
{
    OrderRevision copy = *this;
    take(copy.status, c.status);
    take(copy.reason, c.reason);
    take(copy.reasonNote, c.reasonNote);
    take(copy.operationalCostBearer, c.operationalCostBearer);
    take(copy.operationalCostInclVat, c.operationalCostInclVat);
    take(copy.revisionOfferId, c.revisionOfferId);
    take(copy.revisionOfferNumber, c.revisionOfferNumber);
    take(copy.offerCreatedAt, c.offerCreatedAt);
    take(copy.offerCreatedByUserId, c.offerCreatedByUserId);
    take(copy.customerApprovedAt, c.customerApprovedAt);
    take(copy.customerApprovedByUserId, c.customerApprovedByUserId);
    take(copy.rejectedAt, c.rejectedAt);
    take(copy.rejectedByUserId, c.rejectedByUserId);
    take(copy.rejectionReason, c.rejectionReason);
    // The three flag blocks have to follow the take calls, or a value given along with a flag
    // would fill the field again. With a cost of 50 and clearOperationalCost both given, the copy
    // first gets 50 and ends at 0.
    if (c.clearRevisionOffer) {
        copy.revisionOfferId.reset();
        copy.revisionOfferNumber.reset();
    }
    if (c.clearOperationalCost) {
        copy.operationalCostBearer.reset();
        copy.operationalCostInclVat = 0.0;
    }
    if (c.clearRejection) {
        copy.rejectedAt.reset();
        copy.rejectedByUserId.reset();
        copy.rejectionReason.reset();
    }
    return copy;
}

QStringList OrderRevision::effectiveGroupedOrderIds() const
{
    // A list with a single id is ignored even when that id differs from orderId: ["B"] on a
    // revision of order "A" gives ["A"]. The result therefore never comes back empty.
    if (groupedOrderIds.size() >= 2)
        return groupedOrderIds;
    return {orderId};
}

bool OrderRevision::isGrouped() const
{
    // The fallback list has one id, so this is true exactly when groupedOrderIds names two or
    // more. A revisionGroupId alone does not make a revision grouped.
    return effectiveGroupedOrderIds().size() > 1;
}

QJsonObject OrderRevision::toJson() const
{
    QJsonObject json;
    json.insert(kId, id);
    json.insert(kOrderId, orderId);
    json.insert(kRevisionNumber, revisionNumber);
    insertWhenSet(json, kRevisionOfferId, revisionOfferId);
    insertWhenSet(json, kRevisionOfferNumber, revisionOfferNumber);
    json.insert(kRequestedConfiguration, requestedConfiguration.toJson());
    json.insert(kReason, OrderRevisionReasonStorage::storageValue(reason));
    json.insert(kReasonNote, reasonNote);
    if (operationalCostBearer)
        json.insert(kOperationalCostBearer, OrderRevisionOperationalCostBearerStorage::storageValue(*operationalCostBearer));
    // A cost of 0 leaves no key, and fromJson supplies 0.0 for the missing key.
    if (operationalCostInclVat > 0)
        json.insert(kOperationalCostInclVat, operationalCostInclVat);
    json.insert(kStatus, OrderRevisionStatusStorage::storageValue(status));
    json.insert(kRequestedAt, OrderDateText::format(requestedAt));
    insertWhenSet(json, kRequestedByUserId, requestedByUserId);
    insertDateWhenSet(json, kOfferCreatedAt, offerCreatedAt);
    insertWhenSet(json, kOfferCreatedByUserId, offerCreatedByUserId);
    insertDateWhenSet(json, kCustomerApprovedAt, customerApprovedAt);
    insertWhenSet(json, kCustomerApprovedByUserId, customerApprovedByUserId);
    insertDateWhenSet(json, kRejectedAt, rejectedAt);
    insertWhenSet(json, kRejectedByUserId, rejectedByUserId);
    insertWhenSet(json, kRejectionReason, rejectionReason);
    insertWhenSet(json, kRevisionGroupId, revisionGroupId);
    if (!groupedOrderIds.isEmpty())
        json.insert(kGroupedOrderIds, QJsonArray::fromStringList(groupedOrderIds));
    json.insert(kSchemaVersionKey, schemaVersion);
    return json;
}

// Builds the document in two passes: a general conversion of the JSON form, then replacements for
// the values whose type was lost in it. The replacements come second because they overwrite keys
// that the first pass has filled.
cloud::MapValue OrderRevision::toFirestore() const
{
    const QJsonObject json = toJson();
    cloud::MapValue document;
    for (auto it = json.begin(); it != json.end(); ++it)
        document.emplace(it.key(), core::FirestoreJson::toValue(it.value()));
    // The JSON form holds these four dates as text. The struct's own timestamps are passed here,
    // so nothing is parsed back from that text.
    OrderDocumentDates::encode(document, kRequestedAt, requestedAt);
    OrderDocumentDates::encode(document, kOfferCreatedAt, offerCreatedAt);
    OrderDocumentDates::encode(document, kCustomerApprovedAt, customerApprovedAt);
    OrderDocumentDates::encode(document, kRejectedAt, rejectedAt);
    // JSON does not tell 50 from 50.0, so the converted number may be an integer; this fixes it as
    // a double. The key has to be looked up because toJson omits a cost of 0.
    const auto cost = document.find(kOperationalCostInclVat);
    if (cost != document.end())
        cost->second = cost->second.toDouble();
    // The key is sure to be there, as toJson writes the configuration unconditionally. The nested
    // map is taken out, its volume is set from the double field for the same reason as the cost,
    // and the map is put back.
    cloud::MapValue configuration = document.at(kRequestedConfiguration).toMap();
    configuration[QStringLiteral("volume")] = requestedConfiguration.volume;
    document[kRequestedConfiguration] = std::move(configuration);
    return document;
}

OrderRevision OrderRevision::fromJson(const QJsonObject &json)
{
    const OrderJsonReader read(json, QStringLiteral("Order revision"));
    OrderRevision revision;
    revision.id = read.requiredText(kId);
    revision.orderId = read.requiredText(kOrderId);
    revision.revisionNumber = read.requiredWhole(kRevisionNumber);
    revision.revisionOfferId = nonEmptyText(json, kRevisionOfferId);
    revision.revisionOfferNumber = nonEmptyText(json, kRevisionOfferNumber);
    // The layout is recognised by this key and not by the schema version.
    if (!read.isAbsent(kRequestedConfiguration)) {
        const QJsonValue configuration = json.value(kRequestedConfiguration);
        // A value of another kind has to stop the read here: toObject would turn it into an empty
        // object and hide the damage.
        if (!configuration.isObject())
            read.failType(kRequestedConfiguration, "a map");
        revision.requestedConfiguration = OrderRevisionRequestedConfiguration::fromJson(configuration.toObject());
    } else {
        // The first layout kept the requested tank at the top level of the revision.
        OrderRevisionRequestedConfiguration &configuration = revision.requestedConfiguration;
        configuration.aFull = read.whole(QStringLiteral("aFull"), 0);
        configuration.aHalf = read.whole(QStringLiteral("aHalf"), 0);
        configuration.bFull = read.whole(QStringLiteral("bFull"), 0);
        configuration.bHalf = read.whole(QStringLiteral("bHalf"), 0);
        configuration.hFull = read.whole(QStringLiteral("hFull"), 0);
        configuration.hHalf = read.whole(QStringLiteral("hHalf"), 0);
        configuration.isStainless = read.flag(QStringLiteral("isStainless"), false);
        configuration.isOfficial = read.flag(QStringLiteral("isOfficial"), false);
        configuration.volume = read.number(QStringLiteral("volume"), 0.0);
        configuration.material = read.text(QStringLiteral("material"), QString());
        // This branch bypasses OrderRevisionRequestedConfiguration::fromJson, so the flag is set
        // by hand, even when all six counts fell back to 0.
        configuration.hasModuleConfiguration = true;
    }
    revision.reason = OrderRevisionReasonStorage::fromStorageValue(read.optionalText(kReason));
    revision.reasonNote = read.text(kReasonNote, QString());
    revision.operationalCostBearer =
        OrderRevisionOperationalCostBearerStorage::fromStorageValue(read.optionalText(kOperationalCostBearer));
    revision.operationalCostInclVat = read.number(kOperationalCostInclVat, 0.0);
    revision.status = OrderRevisionStatusStorage::fromStorageValue(read.optionalText(kStatus));
    revision.requestedAt = read.requiredDate(kRequestedAt);
    revision.requestedByUserId = read.optionalText(kRequestedByUserId);
    revision.offerCreatedAt = read.optionalDate(kOfferCreatedAt);
    // The older key counts only when the current one gives nothing. Time and user fall back
    // separately, so a record with offerCreatedAt and technicalApprovedByUserId yields both
    // values.
    if (!revision.offerCreatedAt)
        revision.offerCreatedAt = read.optionalDate(kTechnicalApprovedAt);
    revision.offerCreatedByUserId = read.optionalText(kOfferCreatedByUserId);
    if (!revision.offerCreatedByUserId)
        revision.offerCreatedByUserId = read.optionalText(kTechnicalApprovedByUserId);
    // The same fallback for the customer's answer. Since toJson writes only the current keys, a
    // revision read from the first layout is saved in the current one.
    revision.customerApprovedAt = read.optionalDate(kCustomerApprovedAt);
    if (!revision.customerApprovedAt)
        revision.customerApprovedAt = read.optionalDate(kCommercialApprovedAt);
    revision.customerApprovedByUserId = read.optionalText(kCustomerApprovedByUserId);
    if (!revision.customerApprovedByUserId)
        revision.customerApprovedByUserId = read.optionalText(kCommercialApprovedByUserId);
    revision.rejectedAt = read.optionalDate(kRejectedAt);
    revision.rejectedByUserId = read.optionalText(kRejectedByUserId);
    revision.rejectionReason = read.optionalText(kRejectionReason);
    revision.revisionGroupId = nonEmptyText(json, kRevisionGroupId);
    revision.groupedOrderIds = read.texts(kGroupedOrderIds, true);
    // A missing version reads as 2, the current number, while a stored one is kept and written
    // back unchanged.
    revision.schemaVersion = read.whole(kSchemaVersionKey, kSchemaVersion);
    return revision;
}

// The required date is passed apart from the three optional ones. The resulting plain map goes
// through fromJson, so its checks and layout fallbacks apply to documents as well.
OrderRevision OrderRevision::fromFirestore(const QString &documentId, const cloud::MapValue &data)
{
    // The first layout's approval keys are left as stored: they only ever held text.
    return fromJson(OrderDocumentDates::toPlainMap(data, documentId, kRequestedAt,
                                                   {kOfferCreatedAt, kCustomerApprovedAt, kRejectedAt},
                                                   QStringLiteral("Unsupported order revision date value: ")));
}

OrderRevision OrderRevision::fromDocument(const cloud::DocumentSnapshot &doc)
{
    return fromFirestore(doc.id(), doc.data());
}

} // namespace features::orders
