/*
 * Builds the field schemas that the access rules hold for orders, revisions, financial records and
 * the two kinds of counter, and hands them over in registerIn. Small helpers give one field shape
 * each, such as a bounded count, a list of stage names or a planned day, and order(), revision()
 * and financialRecord() put them together by field name. Shapes for texts, instants and the tank
 * come from the offers' schemas, so a limit changed there changes here too. Nothing is kept
 * between calls.
 */
#include "features/orders/backend/order_field_schemas.h"

#include "features/offers/backend/offer_field_schemas.h"
#include "features/orders/domain/rules/assembly_plan_date_codec.h"

namespace features::orders {

namespace {

using cloud::FieldSchema;
using cloud::FieldShape;
using offers::OfferFieldSchemas;

// Pointers to the offers' shape makers, not shapes: each use calls one, as in shortText(). The
// limits are therefore those of the offers' schemas, and a text that fits such a field in an offer
// also fits the field of the same shape in an order.
constexpr auto shortText = &OfferFieldSchemas::shortText;
constexpr auto longText = &OfferFieldSchemas::longText;
constexpr auto code = &OfferFieldSchemas::code;

// Shape for numbers, indices, quantities and versions: whole, bounded by 0 and 1,000,000,000, so a
// negative or fractional value does not fit. The upper bound stays below the largest signed 32-bit
// integer, 2,147,483,647.
FieldShape count()
{
    return FieldShape::whole(0, 1'000'000'000);
}

// Stage names in order, bounded at 200. stageEntries has the same bound, so a run with every stage
// of its snapshot completed once still fits.
FieldShape stageLabels()
{
    return FieldShape::list(shortText(), 200);
}

// One completed production stage (OrderProductionStageEntry::toJson).
FieldShape stageEntries()
{
    // Serves both the order's own completedProductionStages and the completedStages inside each
    // production run, so a field added or dropped here changes both.
    return FieldShape::list(FieldShape::record({
                                {"stageLabel", shortText()},
                                {"enteredAt", OfferFieldSchemas::instant()},
                                {"enteredByUserId", FieldShape::id()},
                                {"enteredByUserName", shortText()},
                                {"completionNotes", longText()},
                            }),
                            200);
}

// The stored instant of a planned day: midnight in Istanbul of a day the plan's codec reads.
FieldShape plannedDay()
{
    // Checks by a round trip: the instant becomes a day key, the key becomes an instant again, and
    // the two must be equal. With Istanbul at UTC+3, midnight of 10 May 2024 is 9 May 21:00 UTC.
    // An instant of 22:00 UTC falls on the same day but comes back as 21:00, so it is refused.
    return FieldShape::time().where([](const cloud::Value &value) {
        const QString key = AssemblyPlanDateCodec::dateKeyFromUtc(value.toTimestamp());
        // The key is tested first, so storageUtcFromDateKey is asked only about a key the codec
        // reads.
        return AssemblyPlanDateCodec::isDateKey(key) && AssemblyPlanDateCodec::storageUtcFromDateKey(key) == value.toTimestamp();
    });
}

// The same day as a text key instead of an instant. The length bound alone would let other short
// texts through; the codec's test decides.
FieldShape dayKey()
{
    return FieldShape::text(10).where([](const cloud::Value &value) { return AssemblyPlanDateCodec::isDateKey(value.toString()); });
}

// Each shape looks at one field by itself. Agreement between fields, such as
// completedProductionStageCount and the length of completedProductionStages, is not expressed
// here.
FieldSchema order()
{
    // Shared by most times of the order. Three fields differ: plannedAssemblyDate has the stricter
    // plannedDay, while plannedAssemblyDateAssignedAt and assemblyPlanSortAt take
    // FieldShape::time() directly.
    const FieldShape instant = OfferFieldSchemas::instant();
    // The tank's fields lie directly in the order document, beside the ones added here, so both
    // share one set of names. In revision() the same fields sit one level down, under
    // requestedConfiguration.
    return OfferFieldSchemas::tank().with({
        {"id", FieldShape::id()},
        {"workOrderNumber", count()},
        {"sourceOfferUnitIndex", count()},
        {"sourceOfferQuantity", count()},
        {"sourceOfferId", FieldShape::id()},
        {"sourceOfferNumber", code()},
        {"sourceOfferDate", instant},
        {"sourceOfferCurrency", FieldShape::text(16)},
        {"sourceOfferIsVatFree", FieldShape::flag()},
        {"sourceOfferUnitPriceExclVat", FieldShape::number()},
        {"sourceOfferUnitPriceInclVat", FieldShape::number()},
        {"sourceOfferIsShippingExcluded", FieldShape::flag()},
        {"sourceOfferIsAssemblyExcluded", FieldShape::flag()},
        {"sourceOfferPaymentType", shortText()},
        {"sourceOfferExchangeRate", FieldShape::number()},
        {"thicknessSnapshot", OfferFieldSchemas::thicknessSnapshot()},
        {"customerTitle", shortText()},
        {"city", shortText()},
        {"contactName", shortText()},
        {"contactPhone", shortText()},
        {"hasModuleConfiguration", FieldShape::flag()},
        {"legacyLengthM", FieldShape::number()},
        {"legacyWidthM", FieldShape::number()},
        {"legacyHeightM", FieldShape::number()},
        {"volume", FieldShape::number()},
        {"material", shortText()},
        {"quantity", count()},
        {"specialNotes", longText()},
        {"priority", code()},
        {"status", code()},
        {"createdAt", instant},
        {"createdByUserId", FieldShape::id()},
        {"statusBeforeCancel", code()},
        {"cancelledByUserId", FieldShape::id()},
        {"cancelledAt", instant},
        {"cancellationReason", longText()},
        {"reactivatedByUserId", FieldShape::id()},
        {"reactivatedAt", instant},
        {"plannedAssemblyDate", plannedDay()},
        {"plannedAssemblyDateKeys", FieldShape::list(dayKey(), OrderFieldSchemas::kMaxPlannedDays)},
        {"plannedAssemblyDateAssignedAt", FieldShape::time()},
        {"plannedAssemblyDateAssignedByUserId", FieldShape::id()},
        {"assemblyPlanSortAt", FieldShape::time()},
        {"approvedByUserId", FieldShape::id()},
        {"approvedAt", instant},
        {"productionStageSnapshot", stageLabels()},
        {"completedProductionStages", stageEntries()},
        {"completedProductionStageCount", count()},
        {"activeRevisionNumber", count()},
        {"activeSourceOfferId", FieldShape::id()},
        {"activeProductionRevisionNumber", count()},
        {"productionRuns", FieldShape::list(FieldShape::record({
                                                {"revisionNumber", count()},
                                                {"stageSnapshot", stageLabels()},
                                                {"completedStages", stageEntries()},
                                                {"startedAt", instant},
                                            }),
                                            200)},
        {"isOnHold", FieldShape::flag()},
        {"holdReason", code()},
        {"holdNotes", longText()},
        {"holdSetByUserId", FieldShape::id()},
        {"holdSetAt", instant},
        {"schemaVersion", count()},
        {"visibleToUserIds", FieldShape::list(FieldShape::id(), 500)},
    });
}

// The requested tank is nested in a record of its own, which keeps it apart from the revision's
// own fields. Request, offer, approval and rejection each have an instant and a user id.
FieldSchema revision()
{
    const FieldShape instant = OfferFieldSchemas::instant();
    return {
        {"id", FieldShape::id()},
        {"orderId", FieldShape::id()},
        {"revisionNumber", count()},
        {"revisionOfferId", FieldShape::id()},
        {"revisionOfferNumber", code()},
        {"requestedConfiguration", FieldShape::record(OfferFieldSchemas::tank().with({
                                       {"volume", FieldShape::number()},
                                       {"material", shortText()},
                                       {"hasModuleConfiguration", FieldShape::flag()},
                                   }))},
        {"reason", code()},
        {"reasonNote", longText()},
        {"operationalCostBearer", code()},
        {"operationalCostInclVat", FieldShape::number()},
        {"status", code()},
        {"requestedAt", instant},
        {"requestedByUserId", FieldShape::id()},
        {"offerCreatedAt", instant},
        {"offerCreatedByUserId", FieldShape::id()},
        {"customerApprovedAt", instant},
        {"customerApprovedByUserId", FieldShape::id()},
        {"rejectedAt", instant},
        {"rejectedByUserId", FieldShape::id()},
        {"rejectionReason", longText()},
        {"revisionGroupId", FieldShape::id()},
        {"groupedOrderIds", FieldShape::list(FieldShape::id(), 500)},
        {"schemaVersion", count()},
    };
}

// The money of an order in a document apart from the order, which allows a narrower reading rule
// than the order's own. The price terms drop the "sourceOffer" prefix they have in order(), so a
// change to one of them has to be made under both names.
FieldSchema financialRecord()
{
    const FieldShape instant = OfferFieldSchemas::instant();
    return {
        {"id", FieldShape::id()},
        {"orderId", FieldShape::id()},
        {"workOrderNumber", count()},
        {"sourceOfferId", FieldShape::id()},
        {"sourceOfferNumber", code()},
        {"customerTitle", shortText()},
        {"currency", FieldShape::text(16)},
        {"isVatFree", FieldShape::flag()},
        {"priceExclVat", FieldShape::number()},
        {"priceInclVat", FieldShape::number()},
        {"quantity", count()},
        {"isShippingExcluded", FieldShape::flag()},
        {"isAssemblyExcluded", FieldShape::flag()},
        {"paymentType", shortText()},
        {"exchangeRate", FieldShape::number()},
        {"approvedAt", instant},
        {"approvedByUserId", FieldShape::id()},
        {"revisionNumber", count()},
        {"orderRevisionId", FieldShape::id()},
        {"costSnapshot", FieldShape::record({
                             {"materialCostTry", FieldShape::number()},
                             {"productionLaborCostTry", FieldShape::number()},
                             {"assemblyLaborCostTry", FieldShape::number()},
                             {"shippingCostTry", FieldShape::number()},
                             {"totalCostTry", FieldShape::number()},
                             {"capturedAt", instant},
                             {"priceParamsVersion", code()},
                         })},
        {"schemaVersion", count()},
    };
}

} // namespace

// Ties each schema to a path pattern, where a name in braces stands for one path segment. The
// patterns are plain text: a collection renamed elsewhere still compiles, but its documents no
// longer match the pattern here.
void OrderFieldSchemas::registerIn(cloud::AccessRuleSet &rules)
{
    // Both counter collections keep their number in the single field "current", so one schema
    // serves the firm's counters and the revision counter of each order.
    const FieldSchema counter{{"current", count()}};
    rules.setFieldSchema(QStringLiteral("companies/{c}/{product}/root/orders/{id}"), order());
    rules.setFieldSchema(QStringLiteral("companies/{c}/{product}/root/counters/{doc}"), counter);
    rules.setFieldSchema(QStringLiteral("companies/{c}/{product}/root/order_revisions/{id}"), revision());
    rules.setFieldSchema(QStringLiteral("companies/{c}/{product}/root/order_revision_counters/{orderId}"), counter);
    rules.setFieldSchema(QStringLiteral("companies/{c}/{product}/root/financial_records/{id}"), financialRecord());
}

} // namespace features::orders
