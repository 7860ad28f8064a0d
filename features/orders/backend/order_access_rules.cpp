#include "features/orders/backend/order_access_rules.h"
#include "features/orders/backend/order_field_schemas.h"

#include "features/orders/backend/order_rule_checks.h"
#include "features/orders/backend/order_update_rules.h"
#include "features/orders/domain/order_json.h"
#include "features/orders/domain/order_revision.h"
#include "features/orders/domain/rules/order_revision_policy.h"
#include "features/orders/domain/rules/order_store_fields.h"
#include "features/orders/domain/rules/order_list_keys.h"

#include <set>

namespace features::orders {

namespace {

using namespace cloud::rule_terms;
using C = OrderRuleChecks;

QString firm(const Vars &v)
{
    return v[QStringLiteral("c")];
}

// ---------------------------------------------------------------------------------------------
// Orders. A member sees the orders it made and the ones that name it in "visibleToUserIds"; the
// root, managers and the holders of a right that shows every record see them all, and anyone
// else's lists are narrowed to what it sees. Orders come into being through the back end's
// creation function alone. What a client may change of a stored order is orderUpdateAllowed's
// to say; only managers and the root delete.
// ---------------------------------------------------------------------------------------------

// Whether an order is there may be learnt by every member; its content only by who sees it.
bool orderRead(RuleContext &ctx, const Vars &v, const StoredDocument *doc)
{
    return doc ? C::seesOrder(ctx, firm(v), doc) : ctx.isMember(firm(v));
}

ListOutcome orderList(RuleContext &ctx, const Vars &v, const QueryDefinition &)
{
    const QString c = firm(v);
    if (!ctx.isMember(c))
        return Checks::allowIf(false);
    if (C::viewsAllOrders(ctx, c))
        return Checks::allowIf(true);
    // The two conditions are the predicate itself, so a count reads their rows alone.
    const QString uid = ctx.uid();
    return ListOutcome{true,
                       ListRestriction{[uid](const StoredDocument &doc) { return C::orderSharedWith(&doc, uid); },
                                       {IndexHint::equals(QStringLiteral("createdByUserId"), uid),
                                        IndexHint::arrayContains(QStringLiteral("visibleToUserIds"), uid)},
                                       true}};
}

bool orderCreate(RuleContext &, const Vars &, const Write &)
{
    return false;
}

bool orderUpdate(RuleContext &ctx, const Vars &v, const Write &w)
{
    return orderUpdateAllowed(ctx, v, w);
}

bool orderDelete(RuleContext &ctx, const Vars &v, const Write &)
{
    return ctx.isManagerOrRoot(firm(v));
}

// ---------------------------------------------------------------------------------------------
// The work-order counter: the last number handed out, in "current". Only the back end's approval
// moves it, in the transaction that gives the number to an order, so the numbers run without a
// gap; no client writes it, and who approves orders may read it.
// ---------------------------------------------------------------------------------------------

std::optional<qint64> integerField(const StoredDocument *doc, const char *key)
{
    const Value *value = Checks::fieldOf(doc, key);
    if (!value || !value->isInteger())
        return std::nullopt;
    return value->toInteger();
}

bool workOrderCounterRead(RuleContext &ctx, const Vars &v, const StoredDocument *)
{
    return C::approvesOrders(ctx, firm(v));
}

bool workOrderCounterWrite(RuleContext &, const Vars &, const Write &)
{
    return false;
}

// ---------------------------------------------------------------------------------------------
// Order revisions are read with their order: by whoever may read it. A member who sees an order
// requests a revision of it in its own name; the revision offer, the customer's answer and the
// cancellation are written by the rights that may give them, and nothing of the request itself
// ever changes. Revisions are never removed.
// ---------------------------------------------------------------------------------------------

std::optional<StoredDocument> orderOf(RuleContext &ctx, const StoredDocument *revision)
{
    const QString orderId = Checks::stringField(revision, "orderId");
    if (orderId.isEmpty())
        return std::nullopt;
    try {
        return ctx.get(C::orderPathBeside(revision, orderId));
    } catch (const BackEndException &) {
        return std::nullopt;
    }
}

bool revisionRead(RuleContext &ctx, const Vars &v, const StoredDocument *doc)
{
    const QString c = firm(v);
    if (!doc)
        return ctx.isMember(c);
    if (C::viewsAllOrders(ctx, c))
        return true;
    const std::optional<StoredDocument> order = orderOf(ctx, doc);
    return order && C::seesOrder(ctx, c, &*order);
}

ListOutcome revisionList(RuleContext &ctx, const Vars &v, const QueryDefinition &query)
{
    const QString c = firm(v);
    if (!ctx.isMember(c))
        return Checks::allowIf(false);
    if (C::viewsAllOrders(ctx, c))
        return Checks::allowIf(true);
    // The orders this member sees, as the store holds them now: a revision is listed only with
    // one of them.
    QueryDefinition orders;
    orders.collection = query.collection.parent().child(QStringLiteral("orders"));
    const QString uid = ctx.uid();
    std::set<QString> visible;
    // A list of named orders' revisions (a list's badges) needs only those orders judged.
    std::optional<std::set<QString>> named;
    for (const QueryDefinition::Filter &filter : query.filters) {
        if (!(filter.field == FieldPath({QStringLiteral("orderId")})))
            continue;
        if (filter.op == QueryDefinition::Operator::Equal && filter.value.isString())
            named = std::set<QString>{filter.value.toString()};
        else if (filter.op == QueryDefinition::Operator::In) {
            named.emplace();
            for (const Value &id : filter.value.toArray()) {
                if (id.isString())
                    named->insert(id.toString());
            }
        }
    }
    if (named) {
        for (const QString &id : *named) {
            if (id.isEmpty() || id.contains(QLatin1Char('/')))
                continue;
            const std::optional<StoredDocument> order = ctx.reader().get(orders.collection.child(id));
            if (order && C::orderSharedWith(&*order, uid))
                visible.insert(id);
        }
        return ListOutcome{true, ListRestriction{[visible](const StoredDocument &doc) {
                                                     return visible.count(Checks::stringField(&doc, "orderId")) > 0;
                                                 },
                                                 {}}};
    }
    for (const char *field : {"createdByUserId", "visibleToUserIds"}) {
        QueryDefinition mine = orders;
        const bool byCreator = QLatin1String(field) == QLatin1String("createdByUserId");
        mine.filters.push_back({FieldPath({QString::fromLatin1(field)}),
                                byCreator ? QueryDefinition::Operator::Equal : QueryDefinition::Operator::ArrayContains, Value(uid)});
        for (const StoredDocument &doc : ctx.reader().query(QueryMatcher(mine), {}))
            visible.insert(doc.path.lastSegment());
    }
    return ListOutcome{true, ListRestriction{[visible](const StoredDocument &doc) {
                                                 return visible.count(Checks::stringField(&doc, "orderId")) > 0;
                                             },
                                             {}}};
}

std::optional<OrderRevision> storedRevision(const StoredDocument *doc)
{
    if (!doc)
        return std::nullopt;
    try {
        return OrderRevision::fromFirestore(doc->path.lastSegment(), doc->fields);
    } catch (const std::exception &) {
        return std::nullopt;
    }
}

std::optional<Order> storedOrderOf(const std::optional<StoredDocument> &doc)
{
    if (!doc)
        return std::nullopt;
    try {
        return OrderJson::fromFirestore(doc->path.lastSegment(), doc->fields);
    } catch (const std::exception &) {
        return std::nullopt;
    }
}

// The newest revision of the order that waits, as the store holds it before this commit.
std::optional<OrderRevision> pendingRevisionOf(RuleContext &ctx, const ResourcePath &revisionsCollection, const QString &orderId)
{
    QueryDefinition revisions;
    revisions.collection = revisionsCollection;
    revisions.filters.push_back({FieldPath({QStringLiteral("orderId")}), QueryDefinition::Operator::Equal, Value(orderId)});
    std::optional<OrderRevision> newest;
    for (const StoredDocument &doc : ctx.reader().query(QueryMatcher(revisions), {})) {
        const std::optional<OrderRevision> revision = storedRevision(&doc);
        if (revision && revision->isPending() && (!newest || revision->revisionNumber > newest->revisionNumber))
            newest = revision;
    }
    return newest;
}

// A stamp's user field that this write sets names the caller.
bool stampNamesCaller(RuleContext &ctx, const Write &w, const char *key)
{
    const Value *was = Checks::fieldOf(w.before, key);
    const Value *is = Checks::fieldOf(w.after, key);
    if (!is || is->isNull() || (was && *was == *is))
        return true;
    return is->isString() && is->toString() == ctx.uid();
}

// A revision comes into being only as the request of a member who may request one for its
// order now: waiting for its offer, in the caller's name, under the number the order's counter
// moves to in the same commit, while no other revision of the order waits.
bool revisionCreate(RuleContext &ctx, const Vars &v, const Write &w)
{
    const QString c = firm(v);
    const std::optional<auth::AppUser> user = orderRuleCaller(ctx, c);
    const std::optional<OrderRevision> revision = storedRevision(w.after);
    if (!user || !revision || v[QStringLiteral("id")] != Checks::stringField(w.after, "id"))
        return false;
    const std::optional<StoredDocument> orderDoc = orderOf(ctx, w.after);
    const std::optional<Order> order = storedOrderOf(orderDoc);
    if (!order || !C::seesOrder(ctx, c, &*orderDoc))
        return false;
    if (!OrderRevisionPolicy::canRequestRevision(*order, user, pendingRevisionOf(ctx, w.after->path.parent(), order->id)))
        return false;
    if (revision->status != OrderRevisionStatus::pendingOffer || Checks::stringField(w.after, "status") != QLatin1String("pendingOffer")
        || revision->requestedByUserId != ctx.uid() || revision->revisionNumber < 1)
        return false;
    if (revision->revisionOfferId || revision->offerCreatedAt || revision->offerCreatedByUserId || revision->customerApprovedAt
        || revision->customerApprovedByUserId || revision->rejectedAt || revision->rejectedByUserId || revision->rejectionReason)
        return false;
    try {
        const std::optional<StoredDocument> counter =
            ctx.getAfter(w.after->path.parent().parent().child(QStringLiteral("order_revision_counters")).child(order->id));
        return counter && integerField(&*counter, "current") == revision->revisionNumber;
    } catch (const BackEndException &) {
        return false;
    }
}

// Each move of a revision by the right that may make it, on the revision and its order as stored
// before the commit. The request itself never changes; a rejected or cancelled revision never
// changes again, and an approved one only to be cancelled while it is its order's active one.
bool revisionUpdate(RuleContext &ctx, const Vars &v, const Write &w)
{
    const QString c = firm(v);
    const std::optional<auth::AppUser> user = orderRuleCaller(ctx, c);
    const std::optional<OrderRevision> before = storedRevision(w.before);
    const std::optional<OrderRevision> after = storedRevision(w.after);
    const std::optional<StoredDocument> orderDoc = orderOf(ctx, w.before);
    const std::optional<Order> order = storedOrderOf(orderDoc);
    if (!user || !before || !after)
        return false;
    if (!orderDoc) {
        // The order was deleted: its waiting revision can still be withdrawn with its group.
        return before->isPending() && after->status == OrderRevisionStatus::cancelled && (user->isRoot() || user->isManager())
            && Checks::unchanged(w, {"id", "orderId", "revisionNumber", "requestedConfiguration", "requestedAt", "requestedByUserId",
                                     "revisionGroupId", "groupedOrderIds", "schemaVersion"});
    }
    if (!order || !C::seesOrder(ctx, c, &*orderDoc))
        return false;
    if (!Checks::unchanged(w, {"id", "orderId", "revisionNumber", "requestedConfiguration", "requestedAt", "requestedByUserId",
                               "revisionGroupId", "groupedOrderIds", "schemaVersion"}))
        return false;
    if (!stampNamesCaller(ctx, w, "offerCreatedByUserId") || !stampNamesCaller(ctx, w, "customerApprovedByUserId")
        || !stampNamesCaller(ctx, w, "rejectedByUserId"))
        return false;
    const OrderRevisionStatus from = before->status;
    const OrderRevisionStatus to = after->status;
    if (!before->isPending())
        return from == OrderRevisionStatus::approved && to == OrderRevisionStatus::cancelled
            && OrderRevisionPolicy::canCancelRevision(*order, *before, user);
    // Who prices a revision, whichever of the two waits it is in.
    OrderRevisionCopyWith waitingForOffer;
    waitingForOffer.status = OrderRevisionStatus::pendingOffer;
    const bool prices = OrderRevisionPolicy::canCreateRevisionOffer(before->copyWith(waitingForOffer), user);
    switch (to) {
    case OrderRevisionStatus::pendingOffer:
        // The offer's terms and cost while nobody has answered.
        return from == to && prices;
    case OrderRevisionStatus::pendingCustomerApproval:
        // Its offer attached, or the terms and cost of the attached offer changed.
        return prices && (from == to || !after->revisionOfferId.value_or(QString()).isEmpty());
    case OrderRevisionStatus::approved:
        // The customer's yes is the back end's approval function alone: it rebuilds the orders
        // and files their records with it.
        return false;
    case OrderRevisionStatus::rejected:
        return OrderRevisionPolicy::canRejectRevision(*before, user) && !after->rejectionReason.value_or(QString()).trimmed().isEmpty();
    case OrderRevisionStatus::cancelled:
        return OrderRevisionPolicy::canCancelRevision(*order, *before, user);
    }
    return false;
}

// The counter of one order's revision numbers: always one above both its last value and the
// highest number stored for the order, written by who may see the order.
bool revisionCounterWrite(RuleContext &ctx, const Vars &v, const Write &w)
{
    const QString c = firm(v);
    if (!w.after || !Checks::onlyKeys(w.after, {"current"}))
        return false;
    std::optional<StoredDocument> order;
    try {
        order = ctx.get(w.after->path.parent().parent().child(QStringLiteral("orders")).child(v[QStringLiteral("orderId")]));
    } catch (const BackEndException &) {
        return false;
    }
    if (!order || !C::seesOrder(ctx, c, &*order))
        return false;
    const std::optional<qint64> next = integerField(w.after, "current");
    if (!next)
        return false;
    qint64 highest = w.before ? integerField(w.before, "current").value_or(0) : 0;
    QueryDefinition revisions;
    revisions.collection = w.after->path.parent().parent().child(QStringLiteral("order_revisions"));
    revisions.filters.push_back({FieldPath({QStringLiteral("orderId")}), QueryDefinition::Operator::Equal, Value(v[QStringLiteral("orderId")])});
    for (const StoredDocument &doc : ctx.reader().query(QueryMatcher(revisions), {}))
        highest = std::max(highest, integerField(&doc, "revisionNumber").value_or(0));
    return *next == highest + 1;
}

bool revisionCounterRead(RuleContext &ctx, const Vars &v, const StoredDocument *)
{
    return ctx.isMember(firm(v));
}

// ---------------------------------------------------------------------------------------------
// Financial records hold what an order earns and costs: read by the root, managers and viewers
// of every record alone. A record is filed by the back end's approval of its order or revision
// from the stored offer, and its pricing follows that offer when its price changes (the back
// end carries it); no client creates, changes or removes one, managers and the root included.
// ---------------------------------------------------------------------------------------------

bool recordRead(RuleContext &ctx, const Vars &v, const StoredDocument *)
{
    return C::seesFinancialRecords(ctx, firm(v));
}

ListOutcome recordList(RuleContext &ctx, const Vars &v, const QueryDefinition &)
{
    return Checks::allowIf(C::seesFinancialRecords(ctx, firm(v)));
}

bool recordWrite(RuleContext &, const Vars &, const Write &)
{
    return false;
}

} // namespace

void OrderAccessRules::registerIn(cloud::BackEndRegistry &registry)
{
    cloud::AccessRuleSet &rules = registry.rules();
    for (Rule rule : std::initializer_list<Rule>{
             Rule{"companies/{c}/{product}/root/orders/{id}", orderRead, orderList, orderCreate, orderUpdate, orderDelete},
             Rule{"companies/{c}/{product}/root/counters/{doc}", workOrderCounterRead, nullptr, workOrderCounterWrite,
                  workOrderCounterWrite, nullptr},
             Rule{"companies/{c}/{product}/root/order_revisions/{id}", revisionRead, revisionList, revisionCreate, revisionUpdate, nullptr},
             Rule{"companies/{c}/{product}/root/order_revision_counters/{orderId}", revisionCounterRead, nullptr, revisionCounterWrite,
                  revisionCounterWrite, nullptr},
             Rule{"companies/{c}/{product}/root/financial_records/{id}", recordRead, recordList, recordWrite, recordWrite, nullptr},
         }) {
        rules.add(std::move(rule));
    }
    OrderFieldSchemas::registerIn(rules);
    // The regular viewer's two lists (its own and its granted orders), the lookups by offer and
    // the assembly plan. The list reads its pages in its own order (OrderListKeys::kListOrder),
    // walked on that key's rows; for a regular viewer, on the two pairs of its hint, one range
    // each. Its status filter reads the rows of the filters each order passes, its search the
    // substring index of the folded texts.
    using Pair = cloud::IndexPlan::Pair;
    using Computed = cloud::IndexPlan::Computed;
    cloud::IndexPlan::Collection orders{QStringLiteral("orders"),
                                        {QStringLiteral("createdByUserId"), QStringLiteral("visibleToUserIds"), QStringLiteral("sourceOfferId"),
                                         QStringLiteral("activeSourceOfferId"), QStringLiteral("plannedAssemblyDate"), QStringLiteral("createdAt"),
                                         OrderListKeys::kListOrder, OrderListKeys::kStatusFilters},
                                        {Pair{QStringLiteral("createdByUserId"), OrderListKeys::kListOrder, Pair::Match::Equals},
                                         Pair{QStringLiteral("visibleToUserIds"), OrderListKeys::kListOrder, Pair::Match::ArrayContains}}};
    orders.computed = {Computed{OrderListKeys::kListOrder, OrderListKeys::kVersion, OrderListKeys::listOrder},
                       Computed{OrderListKeys::kStatusFilters, OrderListKeys::kVersion, OrderListKeys::statusFilters},
                       Computed{OrderListKeys::kSearch, OrderListKeys::kVersion, OrderListKeys::searchTexts}};
    orders.textField = OrderListKeys::kSearch;
    registry.addIndexHint(orders);
    // An order's revisions; the revisions that carry one revision offer.
    registry.addIndexHint({QStringLiteral("order_revisions"), {QStringLiteral("orderId"), QStringLiteral("revisionOfferId")}, {}});
    // Read one at a time by id; no list filters them.
    registry.addIndexHint({QStringLiteral("financial_records"), {}, {}});
    registry.addIndexHint({QStringLiteral("counters"), {}, {}});
    registry.addIndexHint({QStringLiteral("order_revision_counters"), {}, {}});
}

} // namespace features::orders
