#include "features/assembly_plan/backend/assembly_reservation_access_rules.h"

#include "features/assembly_plan/domain/assembly_reservation.h"
#include "features/orders/backend/order_rule_checks.h"
#include "features/orders/domain/rules/assembly_plan_date_codec.h"

namespace features::assembly_plan {

namespace {

using namespace cloud::rule_terms;
using orders::OrderRuleChecks;

constexpr int kMaxReservationTextLength = 10000;

QString firm(const Vars &v)
{
    return v[QStringLiteral("c")];
}

// Whoever the orders tab opens for; the plan hangs off that tab.
bool opensOrders(RuleContext &ctx, const QString &c)
{
    if (!ctx.isMember(c))
        return false;
    return ctx.isManagerOrRoot(c)
           || OrderRuleChecks::hasAnyFlag(ctx, c, {"createOrders", "approveOrders", "viewAllRecords", "enterProductionStages",
                                                   "enterAssemblyAndDelivery"});
}

// A day key the plan reads: readers compare keys as text, so a key that merely rolls over to a
// day would sort apart from that day's other entries, and one far out of the calendar's years
// would have the plan walk to it.
bool isDateKey(const Value *value)
{
    return value && value->isString() && orders::AssemblyPlanDateCodec::isDateKey(value->toString());
}

bool absentOrText(const StoredDocument *doc, const char *key)
{
    const Value *value = Checks::fieldOf(doc, key);
    return !value || value->isString();
}

bool absentOrTimestamp(const StoredDocument *doc, const char *key)
{
    const Value *value = Checks::fieldOf(doc, key);
    return !value || value->isNull() || value->isTimestamp();
}

// The stored shape every reader can map: one document of another shape would fail every
// member's plan, not just its own entry.
bool wellFormed(const StoredDocument *doc, const QString &id)
{
    const Value *type = Checks::fieldOf(doc, "type");
    const Value *storedId = Checks::fieldOf(doc, "id");
    return Checks::onlyKeys(doc, {"id", "reservationDate", "type", "orderId", "customerName", "note", "tankInfoText", "sortAt",
                                  "createdByUserId", "createdAt", "updatedAt"})
           && (!storedId || (storedId->isString() && storedId->toString() == id)) && isDateKey(Checks::fieldOf(doc, "reservationDate"))
           && type && type->isString()
           && (type->toString() == AssemblyReservationTypeStorage::storageValue(AssemblyReservationType::dayBlock)
               || type->toString() == AssemblyReservationTypeStorage::storageValue(AssemblyReservationType::placeholder))
           && absentOrText(doc, "orderId") && absentOrText(doc, "customerName") && absentOrText(doc, "note")
           && absentOrText(doc, "tankInfoText") && absentOrTimestamp(doc, "sortAt") && Checks::timestampField(doc, "createdAt")
           && Checks::timestampField(doc, "updatedAt");
}

// What a reservation may hold; the free texts are the plan form's, generously bounded.
cloud::FieldSchema fieldSchema()
{
    using cloud::FieldShape;
    const FieldShape id = FieldShape::id();
    const FieldShape freeText = FieldShape::text(kMaxReservationTextLength);
    return {
        {"id", id},
        {"reservationDate", FieldShape::text(10).where([](const Value &key) { return isDateKey(&key); })},
        {"type", FieldShape::text(32)},
        {"orderId", id},
        {"customerName", freeText},
        {"note", freeText},
        {"tankInfoText", freeText},
        {"sortAt", FieldShape::time().orNull()},
        {"createdByUserId", id},
        {"createdAt", FieldShape::time()},
        {"updatedAt", FieldShape::time()},
    };
}

bool reservationRead(RuleContext &ctx, const Vars &v, const StoredDocument *)
{
    return opensOrders(ctx, firm(v));
}

ListOutcome reservationList(RuleContext &ctx, const Vars &v, const QueryDefinition &)
{
    return Checks::allowIf(opensOrders(ctx, firm(v)));
}

bool reservationCreate(RuleContext &ctx, const Vars &v, const Write &w)
{
    return OrderRuleChecks::approvesOrders(ctx, firm(v)) && wellFormed(w.after, v[QStringLiteral("id")])
           && Checks::stringField(w.after, "createdByUserId") == ctx.uid();
}

// An edit keeps the creator and the creation time.
bool reservationUpdate(RuleContext &ctx, const Vars &v, const Write &w)
{
    return OrderRuleChecks::approvesOrders(ctx, firm(v)) && wellFormed(w.after, v[QStringLiteral("id")])
           && Checks::unchanged(w, {"createdByUserId", "createdAt"});
}

bool reservationDelete(RuleContext &ctx, const Vars &v, const Write &)
{
    return OrderRuleChecks::approvesOrders(ctx, firm(v));
}

} // namespace

void AssemblyReservationAccessRules::registerIn(cloud::BackEndRegistry &registry)
{
    registry.rules().add(Rule{"companies/{c}/{product}/root/assembly_reservations/{id}", reservationRead, reservationList,
                              reservationCreate, reservationUpdate, reservationDelete});
    registry.rules().setFieldSchema(QStringLiteral("companies/{c}/{product}/root/assembly_reservations/{id}"), fieldSchema());
    // The plan's range: from one day key to another, in key order.
    registry.addIndexHint({QStringLiteral("assembly_reservations"), {QStringLiteral("reservationDate")}, {}});
}

} // namespace features::assembly_plan
