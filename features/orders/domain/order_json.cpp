/*
 * Converts an order to and from its two stored forms, a plain JSON map and a document. Both reads
 * end in readOrder, a template that runs over either reader; fromFirestore checks the kinds of the
 * date fields before it. For writing, toJson builds the map, and toFirestore converts that map and
 * then replaces dates, amounts and thicknesses with typed values. A new field therefore has to be
 * added to both readOrder and toJson, and a new date also to the places that list the document's
 * timestamps.
 */
#include "features/orders/domain/order_json.h"
#include "features/features_namespace.h"

#include "cloud/documents/document_snapshot.h"
#include "core/utils/firestore_json.h"
#include "features/orders/domain/order_document_dates.h"
#include "features/orders/domain/order_document_reader.h"
#include "features/orders/domain/order_date_text.h"
#include "features/orders/domain/order_json_reader.h"

#include <QJsonArray>

namespace features::orders {

namespace {

// The texts are the field names in stored records, so changing one cuts the reader off from what
// is already stored. documentKeys finds these constants by address, so reads should pass these
// very objects; an equal copy gives the same answer but costs a search.
const QString kId = QStringLiteral("id");
const QString kWorkOrderNumber = QStringLiteral("workOrderNumber");
// Read only when workOrderNumber holds no number; toJson does not write it.
const QString kWorkOrderNumbers = QStringLiteral("workOrderNumbers");
const QString kSourceOfferUnitIndex = QStringLiteral("sourceOfferUnitIndex");
const QString kSourceOfferQuantity = QStringLiteral("sourceOfferQuantity");
const QString kSourceOfferId = QStringLiteral("sourceOfferId");
const QString kSourceOfferNumber = QStringLiteral("sourceOfferNumber");
// Written to the document as local text, unlike the dates in timestampKeys, though the reader
// takes a timestamp here as well.
const QString kSourceOfferDate = QStringLiteral("sourceOfferDate");
const QString kSourceOfferCurrency = QStringLiteral("sourceOfferCurrency");
const QString kSourceOfferIsVatFree = QStringLiteral("sourceOfferIsVatFree");
const QString kSourceOfferUnitPriceExclVat = QStringLiteral("sourceOfferUnitPriceExclVat");
const QString kSourceOfferUnitPriceInclVat = QStringLiteral("sourceOfferUnitPriceInclVat");
const QString kSourceOfferIsShippingExcluded = QStringLiteral("sourceOfferIsShippingExcluded");
const QString kSourceOfferIsAssemblyExcluded = QStringLiteral("sourceOfferIsAssemblyExcluded");
const QString kSourceOfferPaymentType = QStringLiteral("sourceOfferPaymentType");
const QString kSourceOfferExchangeRate = QStringLiteral("sourceOfferExchangeRate");
const QString kThicknessSnapshot = QStringLiteral("thicknessSnapshot");
const QString kCustomerTitle = QStringLiteral("customerTitle");
const QString kCity = QStringLiteral("city");
const QString kContactName = QStringLiteral("contactName");
const QString kContactPhone = QStringLiteral("contactPhone");
const QString kAFull = QStringLiteral("aFull");
const QString kAHalf = QStringLiteral("aHalf");
const QString kBFull = QStringLiteral("bFull");
const QString kBHalf = QStringLiteral("bHalf");
const QString kHFull = QStringLiteral("hFull");
const QString kHHalf = QStringLiteral("hHalf");
const QString kIsStainless = QStringLiteral("isStainless");
const QString kIsOfficial = QStringLiteral("isOfficial");
const QString kHasModuleConfiguration = QStringLiteral("hasModuleConfiguration");
const QString kLegacyLengthM = QStringLiteral("legacyLengthM");
const QString kLegacyWidthM = QStringLiteral("legacyWidthM");
const QString kLegacyHeightM = QStringLiteral("legacyHeightM");
const QString kVolume = QStringLiteral("volume");
const QString kMaterial = QStringLiteral("material");
const QString kQuantity = QStringLiteral("quantity");
const QString kSpecialNotes = QStringLiteral("specialNotes");
const QString kPriority = QStringLiteral("priority");
const QString kStatus = QStringLiteral("status");
const QString kCreatedAt = QStringLiteral("createdAt");
const QString kCreatedByUserId = QStringLiteral("createdByUserId");
const QString kStatusBeforeCancel = QStringLiteral("statusBeforeCancel");
const QString kCancelledByUserId = QStringLiteral("cancelledByUserId");
const QString kCancelledAt = QStringLiteral("cancelledAt");
const QString kCancellationReason = QStringLiteral("cancellationReason");
const QString kReactivatedByUserId = QStringLiteral("reactivatedByUserId");
const QString kReactivatedAt = QStringLiteral("reactivatedAt");
const QString kPlannedAssemblyDate = QStringLiteral("plannedAssemblyDate");
const QString kPlannedAssemblyDateKeys = QStringLiteral("plannedAssemblyDateKeys");
const QString kPlannedAssemblyDateAssignedAt = QStringLiteral("plannedAssemblyDateAssignedAt");
const QString kPlannedAssemblyDateAssignedByUserId = QStringLiteral("plannedAssemblyDateAssignedByUserId");
const QString kAssemblyPlanSortAt = QStringLiteral("assemblyPlanSortAt");
const QString kApprovedByUserId = QStringLiteral("approvedByUserId");
const QString kApprovedAt = QStringLiteral("approvedAt");
const QString kProductionStageSnapshot = QStringLiteral("productionStageSnapshot");
const QString kCompletedProductionStages = QStringLiteral("completedProductionStages");
const QString kCompletedProductionStageCount = QStringLiteral("completedProductionStageCount");
const QString kActiveRevisionNumber = QStringLiteral("activeRevisionNumber");
const QString kActiveSourceOfferId = QStringLiteral("activeSourceOfferId");
const QString kActiveProductionRevisionNumber = QStringLiteral("activeProductionRevisionNumber");
const QString kProductionRuns = QStringLiteral("productionRuns");
const QString kIsOnHold = QStringLiteral("isOnHold");
const QString kHoldReason = QStringLiteral("holdReason");
const QString kHoldNotes = QStringLiteral("holdNotes");
const QString kHoldSetByUserId = QStringLiteral("holdSetByUserId");
const QString kHoldSetAt = QStringLiteral("holdSetAt");
const QString kSchemaVersion = QStringLiteral("schemaVersion");
const QString kVisibleToUserIds = QStringLiteral("visibleToUserIds");

// Every key the reader reads, so that a document's entries are placed once per document instead of
// searched for at every read.
const OrderDocumentKeys &documentKeys()
{
    // The table compares the texts of the constants while it is built, so they must be initialised
    // by then; a local static waits for the first call. A key left out of the list is still read
    // correctly, only by a search of the document.
    static const OrderDocumentKeys keys{
        kId, kWorkOrderNumber, kWorkOrderNumbers, kSourceOfferUnitIndex, kSourceOfferQuantity, kSourceOfferId,
        kSourceOfferNumber, kSourceOfferDate, kSourceOfferCurrency, kSourceOfferIsVatFree,
        kSourceOfferUnitPriceExclVat, kSourceOfferUnitPriceInclVat, kSourceOfferIsShippingExcluded,
        kSourceOfferIsAssemblyExcluded, kSourceOfferPaymentType, kSourceOfferExchangeRate, kThicknessSnapshot,
        kCustomerTitle, kCity, kContactName, kContactPhone, kAFull, kAHalf, kBFull, kBHalf, kHFull, kHHalf,
        kIsStainless, kIsOfficial, kHasModuleConfiguration, kLegacyLengthM, kLegacyWidthM, kLegacyHeightM,
        kVolume, kMaterial, kQuantity, kSpecialNotes, kPriority, kStatus, kCreatedAt, kCreatedByUserId,
        kStatusBeforeCancel, kCancelledByUserId, kCancelledAt, kCancellationReason, kReactivatedByUserId,
        kReactivatedAt, kPlannedAssemblyDate, kPlannedAssemblyDateKeys, kPlannedAssemblyDateAssignedAt,
        kPlannedAssemblyDateAssignedByUserId, kAssemblyPlanSortAt, kApprovedByUserId, kApprovedAt,
        kProductionStageSnapshot, kCompletedProductionStages, kCompletedProductionStageCount,
        kActiveRevisionNumber, kActiveSourceOfferId, kActiveProductionRevisionNumber, kProductionRuns,
        kIsOnHold, kHoldReason, kHoldNotes, kHoldSetByUserId, kHoldSetAt, kSchemaVersion, kVisibleToUserIds
    };
    return keys;
}

// An unset value leaves no key at all, not a null, and reads back as unset. T has to be a type
// that converts to QJsonValue.
template <class T>
void insertWhenSet(QJsonObject &json, const QString &key, const std::optional<T> &value)
{
    if (value)
        json.insert(key, *value);
}

// Instants need their own helper because they go into the map as text. For the keys in
// timestampKeys, toFirestore later puts the instant itself in place of that text.
void insertDateWhenSet(QJsonObject &json, const QString &key, const std::optional<cloud::Timestamp> &value)
{
    if (value)
        json.insert(key, OrderDateText::format(*value));
}

template <class Reader>
std::optional<qint64> readWorkOrderNumber(const Reader &read)
{
    // A number under the current key wins; any other value there, a text included, is passed over
    // for the older list. With 12 here and [7, 8] in the list the result is 12, and without the 12
    // it is 7.
    const QJsonValue current = read.value(kWorkOrderNumber);
    if (current.isDouble())
        return qint64(current.toDouble());
    const QJsonValue legacy = read.value(kWorkOrderNumbers);
    // An empty list, or a value that is no list, means the order has no number yet and is not a
    // failure.
    if (!legacy.isArray() || legacy.toArray().isEmpty())
        return std::nullopt;
    const QJsonValue first = legacy.toArray().first();
    // A list that does hold something must start with a number; the entries after the first are
    // not looked at.
    if (!first.isDouble())
        read.failType(kWorkOrderNumbers, "a list of numbers");
    return qint64(first.toDouble());
}

// The plain map carries the id as a field, and a map without it cannot be read.
QString orderId(const OrderJsonReader &read)
{
    return read.requiredText(kId);
}

// A document is identified from outside its data, so a field stored under "id" has no say here.
QString orderId(const OrderDocumentReader &read)
{
    return read.documentId();
}

// One reading of both stored forms, so the map and the document can never disagree on a key.
template <class Reader>
Order readOrder(const Reader &read)
{
    // A field that fails to read throws out of this function, so a caller gets a complete order or
    // none.
    Order order;

    // The stage lists first: older documents kept only a count of completed stages, and before
    // that no runs at all; both are rebuilt from the top-level labels.
    order.productionStageSnapshot = read.textForms(kProductionStageSnapshot);
    const QJsonValue completed = read.value(kCompletedProductionStages);
    // A list counts as the current form even when it is empty; the older count is looked at only
    // when there is no list.
    if (completed.isArray()) {
        order.completedProductionStages = OrderProductionPipelineRun::entriesFromJson(completed);
    } else {
        const qint64 count = read.whole(kCompletedProductionStageCount, 0);
        // A count of 2 over the labels "cut", "weld", "pack" completes "cut" and "weld". A count
        // of 5 stops at the third label, and a missing or negative one completes nothing. The
        // entries get a label only, as the count says nothing more.
        for (qint64 i = 0; i < count && i < order.productionStageSnapshot.size(); ++i)
            order.completedProductionStages.append(OrderProductionStageEntry{order.productionStageSnapshot.at(i)});
    }
    const QJsonValue runs = read.value(kProductionRuns);
    // A stored empty list is taken at its word and gives no runs; the rebuilding below is only for
    // a record without a list.
    if (runs.isArray()) {
        const QJsonArray array = runs.toArray();
        for (const QJsonValue &run : array) {
            // Items that are not objects are skipped without failing the read.
            if (run.isObject())
                order.productionRuns.append(OrderProductionPipelineRun::fromJson(run.toObject()));
        }
    } else if (!order.productionStageSnapshot.isEmpty() || !order.completedProductionStages.isEmpty()) {
        // The single rebuilt run repeats the two top-level lists, so code that works on runs also
        // finds the stages of such a record. As toJson leaves out an empty list of runs, an order
        // written with stages but no runs comes back with this one.
        order.productionRuns.append(
            OrderProductionPipelineRun{0, order.productionStageSnapshot, order.completedProductionStages, std::nullopt});
    }

    order.id = orderId(read);
    order.workOrderNumber = readWorkOrderNumber(read);
    // toJson writes the index and the quantity only above 1, so the fallback of 1 restores what it
    // left out.
    order.sourceOfferUnitIndex = read.whole(kSourceOfferUnitIndex, 1);
    order.sourceOfferQuantity = read.whole(kSourceOfferQuantity, 1);
    order.sourceOfferId = read.requiredText(kSourceOfferId);
    order.sourceOfferNumber = read.requiredText(kSourceOfferNumber);
    // Not one of the dates checkKinds tests, so in a document a value of another kind, such as a
    // number, reads as no date instead of failing.
    order.sourceOfferDate = read.optionalDate(kSourceOfferDate);
    order.sourceOfferCurrency = read.optionalText(kSourceOfferCurrency);
    order.sourceOfferIsVatFree = read.optionalFlag(kSourceOfferIsVatFree);
    order.sourceOfferUnitPriceExclVat = read.optionalNumber(kSourceOfferUnitPriceExclVat);
    order.sourceOfferUnitPriceInclVat = read.optionalNumber(kSourceOfferUnitPriceInclVat);
    order.sourceOfferIsShippingExcluded = read.optionalFlag(kSourceOfferIsShippingExcluded);
    order.sourceOfferIsAssemblyExcluded = read.optionalFlag(kSourceOfferIsAssemblyExcluded);
    order.sourceOfferPaymentType = read.optionalText(kSourceOfferPaymentType);
    order.sourceOfferExchangeRate = read.optionalNumber(kSourceOfferExchangeRate);
    // The value is handed over undecoded, and is undefined when the key is missing; tryParse
    // decides whether it makes a snapshot.
    order.thicknessSnapshot = calculator::ResolvedThicknessSnapshot::tryParse(read.value(kThicknessSnapshot));
    order.customerTitle = read.requiredText(kCustomerTitle);
    order.city = read.requiredText(kCity);
    order.contactName = read.requiredText(kContactName);
    order.contactPhone = read.requiredText(kContactPhone);
    // In each of the three pairs the full number must be present, while a missing half counts as
    // 0.
    order.aFull = read.requiredWhole(kAFull);
    order.aHalf = read.whole(kAHalf, 0);
    order.bFull = read.requiredWhole(kBFull);
    order.bHalf = read.whole(kBHalf, 0);
    order.hFull = read.requiredWhole(kHFull);
    order.hHalf = read.whole(kHHalf, 0);
    order.isStainless = read.flag(kIsStainless, false);
    order.isOfficial = read.flag(kIsOfficial, false);
    // Missing means true here, while the other flags with a fallback take false. toJson writes
    // this key in either case, so a false is not lost on the way back.
    order.hasModuleConfiguration = read.flag(kHasModuleConfiguration, true);
    order.legacyLengthM = read.optionalNumber(kLegacyLengthM);
    order.legacyWidthM = read.optionalNumber(kLegacyWidthM);
    order.legacyHeightM = read.optionalNumber(kLegacyHeightM);
    order.volume = read.requiredNumber(kVolume);
    order.material = read.requiredText(kMaterial);
    order.quantity = read.whole(kQuantity, 1);
    order.specialNotes = read.text(kSpecialNotes, QString());
    // Priority and status hand over their text, or none, and leave it to the storage classes what
    // a missing or unknown one becomes.
    order.priority = OrderPriorityStorage::fromStorageValue(read.optionalText(kPriority));
    order.status = OrderStatusStorage::fromStorageValue(read.optionalText(kStatus));
    // The one date an order cannot be read without; the others may be unset.
    order.createdAt = read.requiredDate(kCreatedAt);
    order.createdByUserId = read.optionalText(kCreatedByUserId);
    // Kept as the stored text, unlike status, and written back by toJson unchanged.
    order.statusBeforeCancel = read.optionalText(kStatusBeforeCancel);
    order.cancelledByUserId = read.optionalText(kCancelledByUserId);
    order.cancelledAt = read.optionalDate(kCancelledAt);
    order.cancellationReason = read.optionalText(kCancellationReason);
    order.reactivatedByUserId = read.optionalText(kReactivatedByUserId);
    order.reactivatedAt = read.optionalDate(kReactivatedAt);
    order.plannedAssemblyDate = read.optionalDate(kPlannedAssemblyDate);
    order.plannedAssemblyDateKeys = read.textForms(kPlannedAssemblyDateKeys);
    order.plannedAssemblyDateAssignedAt = read.optionalDate(kPlannedAssemblyDateAssignedAt);
    order.plannedAssemblyDateAssignedByUserId = read.optionalText(kPlannedAssemblyDateAssignedByUserId);
    order.assemblyPlanSortAt = read.optionalDate(kAssemblyPlanSortAt);
    order.approvedByUserId = read.optionalText(kApprovedByUserId);
    order.approvedAt = read.optionalDate(kApprovedAt);
    // Both revision numbers read as 0 when missing, and toJson writes them only above 0.
    order.activeRevisionNumber = read.whole(kActiveRevisionNumber, 0);
    order.activeSourceOfferId = read.optionalText(kActiveSourceOfferId);
    order.activeProductionRevisionNumber = read.whole(kActiveProductionRevisionNumber, 0);
    order.isOnHold = read.flag(kIsOnHold, false);
    // Read whether or not the order is on hold; toJson also writes the reason apart from the flag,
    // so a record can keep a reason with the flag off.
    order.holdReason = OrderHoldReasonStorage::fromStorageValue(read.optionalText(kHoldReason));
    order.holdNotes = read.optionalText(kHoldNotes);
    order.holdSetByUserId = read.optionalText(kHoldSetByUserId);
    order.holdSetAt = read.optionalDate(kHoldSetAt);
    // Two constants share a name here: the file's own is the key, and the one in Order is the
    // version assumed for a record that states none.
    order.schemaVersion = read.whole(kSchemaVersion, Order::kSchemaVersion);
    // Uses texts, not textForms: an item that is no text is dropped, so a number or a null never
    // turns into a user id.
    order.visibleToUserIds = read.texts(kVisibleToUserIds);
    return order;
}

} // namespace

// These keys must stay the same as the ones toFirestore encodes and fromFirestore checks.
// sourceOfferDate is not among them because the document gets it as text.
const QStringList &OrderJson::timestampKeys()
{
    static const QStringList keys = {kCreatedAt,
                                     kCancelledAt,
                                     kReactivatedAt,
                                     kPlannedAssemblyDate,
                                     kPlannedAssemblyDateAssignedAt,
                                     kAssemblyPlanSortAt,
                                     kApprovedAt,
                                     kHoldSetAt};
    return keys;
}

// The keys readOrder requires are written unconditionally. A key left out is one that readOrder
// reads as unset, empty or as a fallback, so each condition here has to agree with the fallback
// there.
QJsonObject OrderJson::toJson(const Order &order)
{
    QJsonObject json;
    json.insert(kId, order.id);
    insertWhenSet(json, kWorkOrderNumber, order.workOrderNumber);
    // For the first of five units only the quantity is written, and the index reads back as 1; for
    // the third unit both are written.
    if (order.sourceOfferUnitIndex > 1)
        json.insert(kSourceOfferUnitIndex, order.sourceOfferUnitIndex);
    if (order.sourceOfferQuantity > 1)
        json.insert(kSourceOfferQuantity, order.sourceOfferQuantity);
    json.insert(kSourceOfferId, order.sourceOfferId);
    json.insert(kSourceOfferNumber, order.sourceOfferNumber);
    insertDateWhenSet(json, kSourceOfferDate, order.sourceOfferDate);
    insertWhenSet(json, kSourceOfferCurrency, order.sourceOfferCurrency);
    insertWhenSet(json, kSourceOfferIsVatFree, order.sourceOfferIsVatFree);
    insertWhenSet(json, kSourceOfferUnitPriceExclVat, order.sourceOfferUnitPriceExclVat);
    insertWhenSet(json, kSourceOfferUnitPriceInclVat, order.sourceOfferUnitPriceInclVat);
    insertWhenSet(json, kSourceOfferIsShippingExcluded, order.sourceOfferIsShippingExcluded);
    insertWhenSet(json, kSourceOfferIsAssemblyExcluded, order.sourceOfferIsAssemblyExcluded);
    insertWhenSet(json, kSourceOfferPaymentType, order.sourceOfferPaymentType);
    insertWhenSet(json, kSourceOfferExchangeRate, order.sourceOfferExchangeRate);
    if (order.thicknessSnapshot)
        json.insert(kThicknessSnapshot, order.thicknessSnapshot->toJson());
    json.insert(kCustomerTitle, order.customerTitle);
    json.insert(kCity, order.city);
    json.insert(kContactName, order.contactName);
    json.insert(kContactPhone, order.contactPhone);
    json.insert(kAFull, order.aFull);
    json.insert(kAHalf, order.aHalf);
    json.insert(kBFull, order.bFull);
    json.insert(kBHalf, order.bHalf);
    json.insert(kHFull, order.hFull);
    json.insert(kHHalf, order.hHalf);
    json.insert(kIsStainless, order.isStainless);
    json.insert(kIsOfficial, order.isOfficial);
    json.insert(kHasModuleConfiguration, order.hasModuleConfiguration);
    insertWhenSet(json, kLegacyLengthM, order.legacyLengthM);
    insertWhenSet(json, kLegacyWidthM, order.legacyWidthM);
    insertWhenSet(json, kLegacyHeightM, order.legacyHeightM);
    json.insert(kVolume, order.volume);
    json.insert(kMaterial, order.material);
    json.insert(kQuantity, order.quantity);
    json.insert(kSpecialNotes, order.specialNotes);
    json.insert(kPriority, OrderPriorityStorage::storageValue(order.priority));
    json.insert(kStatus, OrderStatusStorage::storageValue(order.status));
    json.insert(kCreatedAt, OrderDateText::format(order.createdAt));
    insertWhenSet(json, kCreatedByUserId, order.createdByUserId);
    insertWhenSet(json, kStatusBeforeCancel, order.statusBeforeCancel);
    insertWhenSet(json, kCancelledByUserId, order.cancelledByUserId);
    insertDateWhenSet(json, kCancelledAt, order.cancelledAt);
    insertWhenSet(json, kCancellationReason, order.cancellationReason);
    insertWhenSet(json, kReactivatedByUserId, order.reactivatedByUserId);
    insertDateWhenSet(json, kReactivatedAt, order.reactivatedAt);
    insertDateWhenSet(json, kPlannedAssemblyDate, order.plannedAssemblyDate);
    // An empty list is left out, and textForms answers a missing key with an empty list again.
    if (!order.plannedAssemblyDateKeys.isEmpty())
        json.insert(kPlannedAssemblyDateKeys, QJsonArray::fromStringList(order.plannedAssemblyDateKeys));
    insertDateWhenSet(json, kPlannedAssemblyDateAssignedAt, order.plannedAssemblyDateAssignedAt);
    insertWhenSet(json, kPlannedAssemblyDateAssignedByUserId, order.plannedAssemblyDateAssignedByUserId);
    insertDateWhenSet(json, kAssemblyPlanSortAt, order.assemblyPlanSortAt);
    insertWhenSet(json, kApprovedByUserId, order.approvedByUserId);
    insertDateWhenSet(json, kApprovedAt, order.approvedAt);
    if (!order.productionStageSnapshot.isEmpty())
        json.insert(kProductionStageSnapshot, QJsonArray::fromStringList(order.productionStageSnapshot));
    // The list and its count are written together or not at all, so they cannot disagree within
    // one record.
    if (!order.completedProductionStages.isEmpty()) {
        json.insert(kCompletedProductionStages,
                    OrderProductionPipelineRun::entriesToJson(order.completedProductionStages));
        // Older versions read only the count; it keeps their copies of the app showing progress.
        json.insert(kCompletedProductionStageCount, qint64(order.completedProductionStages.size()));
    }
    if (order.activeRevisionNumber > 0)
        json.insert(kActiveRevisionNumber, order.activeRevisionNumber);
    insertWhenSet(json, kActiveSourceOfferId, order.activeSourceOfferId);
    if (order.activeProductionRevisionNumber > 0)
        json.insert(kActiveProductionRevisionNumber, order.activeProductionRevisionNumber);
    if (!order.productionRuns.isEmpty()) {
        QJsonArray runs;
        for (const OrderProductionPipelineRun &run : order.productionRuns)
            runs.append(run.toJson());
        json.insert(kProductionRuns, runs);
    }
    // Only a set flag is stored; the missing key reads back as false.
    if (order.isOnHold)
        json.insert(kIsOnHold, true);
    if (order.holdReason)
        json.insert(kHoldReason, OrderHoldReasonStorage::storageValue(*order.holdReason));
    // Notes made only of white space are left out, but notes that are kept go in untrimmed.
    if (order.holdNotes && !order.holdNotes->trimmed().isEmpty())
        json.insert(kHoldNotes, *order.holdNotes);
    insertWhenSet(json, kHoldSetByUserId, order.holdSetByUserId);
    insertDateWhenSet(json, kHoldSetAt, order.holdSetAt);
    json.insert(kSchemaVersion, order.schemaVersion);
    if (!order.visibleToUserIds.isEmpty())
        json.insert(kVisibleToUserIds, QJsonArray::fromStringList(order.visibleToUserIds));
    return json;
}

// Starts from toJson so that both forms hold the same keys under the same conditions, then
// restores what the map cannot carry: the instants themselves and the difference between a real
// and a whole number.
cloud::MapValue OrderJson::toFirestore(const Order &order)
{
    const QJsonObject json = toJson(order);
    cloud::MapValue document;
    // emplace does not replace an existing entry, so this copy has to come before the typed
    // values, which overwrite it by key.
    for (auto it = json.begin(); it != json.end(); ++it)
        document.emplace(it.key(), core::FirestoreJson::toValue(it.value()));
    // encode acts just when the order has the date, which is also when toJson wrote the key, so
    // none of these eight keys is left holding local text.
    OrderDocumentDates::encode(document, kCreatedAt, order.createdAt);
    OrderDocumentDates::encode(document, kCancelledAt, order.cancelledAt);
    OrderDocumentDates::encode(document, kReactivatedAt, order.reactivatedAt);
    OrderDocumentDates::encode(document, kPlannedAssemblyDate, order.plannedAssemblyDate);
    OrderDocumentDates::encode(document, kPlannedAssemblyDateAssignedAt, order.plannedAssemblyDateAssignedAt);
    OrderDocumentDates::encode(document, kAssemblyPlanSortAt, order.assemblyPlanSortAt);
    OrderDocumentDates::encode(document, kApprovedAt, order.approvedAt);
    OrderDocumentDates::encode(document, kHoldSetAt, order.holdSetAt);
    // Amounts and sizes stay reals in the document even when they are whole, as every other
    // writer of these documents keeps them.
    for (const QString &key : {kSourceOfferUnitPriceExclVat, kSourceOfferUnitPriceInclVat, kSourceOfferExchangeRate,
                               kLegacyLengthM, kLegacyWidthM, kLegacyHeightM, kVolume}) {
        // An amount toJson left out stays out: find adds no entry, as operator[] would.
        const auto it = document.find(key);
        if (it != document.end())
            it->second = it->second.toDouble();
    }
    // Built anew from the record for the same reason as the amounts, down to the single layers,
    // and put in place of the copy that came through JSON.
    if (order.thicknessSnapshot) {
        cloud::ArrayValue layers;
        for (double layer : order.thicknessSnapshot->layerMm)
            layers.emplace_back(layer);
        // Reading hands this map to ResolvedThicknessSnapshot::tryParse, so the names here must be
        // the ones it looks for.
        document[kThicknessSnapshot] = cloud::MapValue{
            {QStringLiteral("roofMm"), order.thicknessSnapshot->roofMm},
            {QStringLiteral("baseMm"), order.thicknessSnapshot->baseMm},
            {QStringLiteral("layerMm"), std::move(layers)},
            {QStringLiteral("tensionMm"), order.thicknessSnapshot->tensionMm},
            {QStringLiteral("postMm"), order.thicknessSnapshot->postMm},
        };
    }
    return document;
}

// Takes the map form that toJson writes, with the id inside it. Date kinds get no check of their
// own on this road; a bad value is left to OrderJsonReader.
Order OrderJson::fromJson(const QJsonObject &json)
{
    return readOrder(OrderJsonReader(json, QStringLiteral("Order")));
}

Order OrderJson::fromFirestore(const QString &documentId, const cloud::MapValue &data)
{
    // The reader refers to the data and the key table without copying them; it ends with this
    // call, before either goes away.
    const OrderDocumentReader read(data, documentId, QStringLiteral("Order"), &documentKeys());
    // Must come before readOrder, whose optional dates pass over values of another kind: a number
    // under cancelledAt would read as an order with no such date. It also means that a bad date is
    // reported ahead of any other bad field.
    OrderDocumentDates::checkKinds(read, kCreatedAt,
                                   {kCancelledAt, kReactivatedAt, kPlannedAssemblyDate, kPlannedAssemblyDateAssignedAt,
                                    kAssemblyPlanSortAt, kApprovedAt, kHoldSetAt},
                                   QStringLiteral("Unsupported order date value: "));
    return readOrder(read);
}

Order OrderJson::fromDocument(const cloud::DocumentSnapshot &doc)
{
    // The order is filled with values of its own, so the snapshot's data is needed only until this
    // call returns.
    return fromFirestore(doc.id(), doc.data());
}

} // namespace features::orders
