/*
 * Converts a financial record between the struct, plain JSON and the stored document map. Both
 * document paths go through JSON: toFirestore starts from toJson and then puts back the timestamps
 * and reals, while fromFirestore turns the dates into JSON values and leaves the checking of
 * required keys and kinds to fromJson. A key added to toJson therefore reaches the document too,
 * but it must also be read in fromJson to survive a round trip. The rest derives document ids and
 * applies pricing changes to a copy.
 */
#include "features/orders/domain/financial_record.h"
#include "features/features_namespace.h"

#include "cloud/documents/document_snapshot.h"
#include "core/utils/firestore_json.h"
#include "features/orders/domain/order_date_text.h"
#include "features/orders/domain/order_document_dates.h"
#include "features/orders/domain/order_json_reader.h"

namespace features::orders {

namespace {

// The writers and the reader share these keys, and stored records already carry them, so changing
// a string here makes the old value unreadable.
const QString kId = QStringLiteral("id");
const QString kOrderId = QStringLiteral("orderId");
const QString kWorkOrderNumber = QStringLiteral("workOrderNumber");
const QString kSourceOfferId = QStringLiteral("sourceOfferId");
const QString kSourceOfferNumber = QStringLiteral("sourceOfferNumber");
const QString kCustomerTitle = QStringLiteral("customerTitle");
const QString kCurrency = QStringLiteral("currency");
const QString kIsVatFree = QStringLiteral("isVatFree");
const QString kPriceExclVat = QStringLiteral("priceExclVat");
const QString kPriceInclVat = QStringLiteral("priceInclVat");
const QString kQuantity = QStringLiteral("quantity");
const QString kIsShippingExcluded = QStringLiteral("isShippingExcluded");
const QString kIsAssemblyExcluded = QStringLiteral("isAssemblyExcluded");
const QString kPaymentType = QStringLiteral("paymentType");
const QString kExchangeRate = QStringLiteral("exchangeRate");
const QString kApprovedAt = QStringLiteral("approvedAt");
const QString kApprovedByUserId = QStringLiteral("approvedByUserId");
const QString kRevisionNumber = QStringLiteral("revisionNumber");
const QString kOrderRevisionId = QStringLiteral("orderRevisionId");
const QString kCostSnapshot = QStringLiteral("costSnapshot");
const QString kCapturedAt = QStringLiteral("capturedAt");
const QString kSchemaVersionKey = QStringLiteral("schemaVersion");

const QString kUnsupportedDate = QStringLiteral("Unsupported financial record date value: ");

// Converts the top level key by key. The map starts empty and JSON keys are unique, so emplace
// never meets an existing entry.
cloud::MapValue toDocumentMap(const QJsonObject &json)
{
    cloud::MapValue document;
    for (auto it = json.begin(); it != json.end(); ++it)
        document.emplace(it.key(), core::FirestoreJson::toValue(it.value()));
    return document;
}

// Amounts stay reals in the document even when they are whole.
void keepReal(cloud::MapValue &document, const QString &key)
{
    // An absent key is skipped rather than created, so a record without an exchange rate does not
    // gain one of 0.
    const auto it = document.find(key);
    if (it != document.end())
        it->second = it->second.toDouble();
}

} // namespace

// For order "abc", revision 0 gives "abc" and revision 2 gives "abc_rev_2". A negative number
// counts as no revision.
QString FinancialRecord::documentId(const QString &orderId, qint64 revisionNumber)
{
    if (revisionNumber <= 0)
        return orderId;
    return orderId + QStringLiteral("_rev_") + QString::number(revisionNumber);
}

// Starts from a full copy, so id, order, customer, quantity, approval and cost snapshot pass
// through untouched; value_or keeps the old value of each pricing field not given.
FinancialRecord FinancialRecord::copyWith(const PricingChanges &changes) const
{
    FinancialRecord copy = *this;
    copy.currency = changes.currency.value_or(currency);
    copy.isVatFree = changes.isVatFree.value_or(isVatFree);
    copy.priceExclVat = changes.priceExclVat.value_or(priceExclVat);
    copy.priceInclVat = changes.priceInclVat.value_or(priceInclVat);
    copy.isShippingExcluded = changes.isShippingExcluded.value_or(isShippingExcluded);
    copy.isAssemblyExcluded = changes.isAssemblyExcluded.value_or(isAssemblyExcluded);
    copy.paymentType = changes.paymentType.value_or(paymentType);
    // The flag is tested first, so it wins when a rate is given as well: a change holding 32.5 and
    // the flag leaves the copy without a rate.
    if (changes.clearExchangeRate)
        copy.exchangeRate.reset();
    else if (changes.exchangeRate)
        copy.exchangeRate = changes.exchangeRate;
    return copy;
}

QJsonObject FinancialRecord::toPricingWriteFields() const
{
    QJsonObject json;
    json.insert(kCurrency, currency);
    json.insert(kIsVatFree, isVatFree);
    json.insert(kPriceExclVat, priceExclVat);
    json.insert(kPriceInclVat, priceInclVat);
    json.insert(kIsShippingExcluded, isShippingExcluded);
    json.insert(kIsAssemblyExcluded, isAssemblyExcluded);
    json.insert(kPaymentType, paymentType);
    // An empty rate leaves the key out instead of writing null, so these fields alone do not tell
    // a stored rate apart from one that was removed.
    if (exchangeRate)
        json.insert(kExchangeRate, *exchangeRate);
    return json;
}

// Optional values that are empty are left out, not written as null, and fromJson reads the missing
// key back as empty.
QJsonObject FinancialRecord::toJson() const
{
    QJsonObject json;
    json.insert(kId, id);
    json.insert(kOrderId, orderId);
    json.insert(kWorkOrderNumber, workOrderNumber);
    json.insert(kSourceOfferId, sourceOfferId);
    json.insert(kSourceOfferNumber, sourceOfferNumber);
    json.insert(kCustomerTitle, customerTitle);
    json.insert(kCurrency, currency);
    json.insert(kIsVatFree, isVatFree);
    json.insert(kPriceExclVat, priceExclVat);
    json.insert(kPriceInclVat, priceInclVat);
    json.insert(kQuantity, quantity);
    json.insert(kIsShippingExcluded, isShippingExcluded);
    json.insert(kIsAssemblyExcluded, isAssemblyExcluded);
    json.insert(kPaymentType, paymentType);
    if (exchangeRate)
        json.insert(kExchangeRate, *exchangeRate);
    // Dates are text in this form; toFirestore later overwrites this entry from the struct's own
    // timestamp.
    json.insert(kApprovedAt, OrderDateText::format(approvedAt));
    if (approvedByUserId)
        json.insert(kApprovedByUserId, *approvedByUserId);
    // Revision 0 is the order's own approval and is not written; fromJson falls back to 0 when the
    // key is missing, so the round trip holds.
    if (revisionNumber > 0)
        json.insert(kRevisionNumber, revisionNumber);
    if (orderRevisionId)
        json.insert(kOrderRevisionId, *orderRevisionId);
    if (costSnapshot)
        json.insert(kCostSnapshot, costSnapshot->toJson());
    json.insert(kSchemaVersionKey, schemaVersion);
    return json;
}

cloud::MapValue FinancialRecord::toFirestore() const
{
    cloud::MapValue document = toDocumentMap(toJson());
    OrderDocumentDates::encode(document, kApprovedAt, approvedAt);
    for (const QString &key : {kPriceExclVat, kPriceInclVat, kExchangeRate})
        keepReal(document, key);
    // The snapshot is converted again on its own, because its date and amounts sit one level down,
    // where the corrections above do not reach.
    if (costSnapshot) {
        cloud::MapValue snapshot = toDocumentMap(costSnapshot->toJson());
        OrderDocumentDates::encode(snapshot, kCapturedAt, costSnapshot->capturedAt);
        // These names must match the keys written by FinancialRecordCostSnapshot::toJson. keepReal
        // ignores a key it does not find, so a misspelt or renamed one would go unnoticed and its
        // amount would miss the conversion.
        for (const char *key : {"materialCostTry", "productionLaborCostTry", "assemblyLaborCostTry", "shippingCostTry",
                                "totalCostTry"})
            keepReal(snapshot, QLatin1String(key));
        // Assignment through the index replaces the plain snapshot toJson already put under this
        // key; emplace would keep the old one.
        document[kCostSnapshot] = std::move(snapshot);
    }
    return document;
}

// Reads the fields in the order toJson writes them. The first bad required value throws, so a
// caller never receives a half-filled record.
FinancialRecord FinancialRecord::fromJson(const QJsonObject &json)
{
    const OrderJsonReader read(json, QStringLiteral("Financial record"));
    FinancialRecord record;
    record.id = read.requiredText(kId);
    record.orderId = read.requiredText(kOrderId);
    record.workOrderNumber = read.requiredWhole(kWorkOrderNumber);
    record.sourceOfferId = read.requiredText(kSourceOfferId);
    record.sourceOfferNumber = read.requiredText(kSourceOfferNumber);
    record.customerTitle = read.requiredText(kCustomerTitle);
    record.currency = read.requiredText(kCurrency);
    record.isVatFree = read.requiredFlag(kIsVatFree);
    record.priceExclVat = read.requiredNumber(kPriceExclVat);
    record.priceInclVat = read.requiredNumber(kPriceInclVat);
    // From here on some keys may be missing: quantity falls back to 1, both exclusion flags to
    // false and the payment type to an empty text.
    record.quantity = read.whole(kQuantity, 1);
    record.isShippingExcluded = read.flag(kIsShippingExcluded, false);
    record.isAssemblyExcluded = read.flag(kIsAssemblyExcluded, false);
    record.paymentType = read.text(kPaymentType, QString());
    record.exchangeRate = read.optionalNumber(kExchangeRate);
    record.approvedAt = read.requiredDate(kApprovedAt);
    record.approvedByUserId = read.optionalText(kApprovedByUserId);
    record.revisionNumber = read.whole(kRevisionNumber, 0);
    record.orderRevisionId = read.optionalText(kOrderRevisionId);
    if (!read.isAbsent(kCostSnapshot)) {
        // The kind is checked before toObject, which returns an empty object for a value of
        // another kind; the error would then name a missing cost instead of the wrong type of the
        // snapshot.
        const QJsonValue snapshot = json.value(kCostSnapshot);
        if (!snapshot.isObject())
            read.failType(kCostSnapshot, "a map");
        record.costSnapshot = FinancialRecordCostSnapshot::fromJson(snapshot.toObject());
    }
    // A record without a version is taken as the current one, 3. A stored version is kept as read,
    // so loading and writing back does not raise it.
    record.schemaVersion = read.whole(kSchemaVersionKey, kSchemaVersion);
    return record;
}

// Turns the stored map into the JSON that fromJson expects. toPlainMap is given only "approvedAt"
// as a date key of the top level, so the snapshot's date is decoded separately below.
FinancialRecord FinancialRecord::fromFirestore(const QString &documentId, const cloud::MapValue &data)
{
    QJsonObject json = OrderDocumentDates::toPlainMap(data, documentId, kApprovedAt, {}, kUnsupportedDate);
    const auto snapshot = data.find(kCostSnapshot);
    // Only a map is handled here. A snapshot of another kind stays as it is in the JSON, and
    // fromJson rejects it.
    if (snapshot != data.end() && snapshot->second.isMap()) {
        const cloud::MapValue &costs = snapshot->second.toMap();
        // This is a copy of the nested object, so the change takes effect only once it is inserted
        // back under its key.
        QJsonObject plain = json.value(kCostSnapshot).toObject();
        const auto capturedAt = costs.find(kCapturedAt);
        // A missing "capturedAt" is passed on as a default Value, so the same decoder deals with
        // absent and present dates.
        plain.insert(kCapturedAt, OrderDocumentDates::decode(capturedAt == costs.end() ? cloud::Value() : capturedAt->second,
                                                             kUnsupportedDate));
        json.insert(kCostSnapshot, plain);
    }
    return fromJson(json);
}

FinancialRecord FinancialRecord::fromDocument(const cloud::DocumentSnapshot &doc)
{
    return fromFirestore(doc.id(), doc.data());
}

} // namespace features::orders
