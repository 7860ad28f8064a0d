#include "features/orders/backend/order_update_rules.h"

#include "features/orders/backend/order_rule_checks.h"
#include "features/features_namespace.h"

#include "cloud/documents/rule_terms.h"
#include "features/auth/domain/app_user.h"
#include "features/auth/domain/user_edit_policy.h"
#include "features/orders/domain/financial_record.h"
#include "features/orders/domain/order_json.h"
#include "features/orders/domain/rules/order_lifecycle_changes.h"
#include "features/orders/domain/rules/order_workflow_changes.h"
#include "features/orders/domain/rules/order_revision_group_resolver.h"
#include "features/orders/domain/rules/order_revision_revert_service.h"
#include "features/orders/domain/rules/order_revision_policy.h"
#include "features/orders/domain/rules/order_assembly_occupancy.h"
#include "features/orders/domain/rules/order_production_stage_resolver.h"
#include "features/orders/domain/rules/order_record_access_policy.h"
#include "features/orders/domain/rules/order_visibility.h"

#include <exception>
#include <functional>
#include <set>

namespace features::orders {

namespace {

using namespace cloud::rule_terms;

// companies/{c}/{product}/root of a document below it.
std::optional<ResourcePath> productRootOf(const ResourcePath &path)
{
    const QStringList &segments = path.segments();
    if (segments.size() < 6 || segments.at(0) != QLatin1String("companies") || segments.at(3) != QLatin1String("root"))
        return std::nullopt;
    return ResourcePath::document(segments.mid(0, 4).join(QLatin1Char('/')));
}

QString companyOf(const ResourcePath &path)
{
    return path.segments().size() > 1 ? path.segments().at(1) : QString();
}

std::optional<Order> orderOf(const StoredDocument *doc)
{
    if (!doc)
        return std::nullopt;
    try {
        return OrderJson::fromFirestore(doc->path.lastSegment(), doc->fields);
    } catch (const std::exception &) {
        return std::nullopt;
    }
}

// One of the order's operations: the fields it may change and the order it makes of the stored
// one for this caller (none: the policy or the state refuses it).
struct Operation {
    std::set<QString> fields;
    std::optional<Order> expected;
    // A condition beyond the order itself (the counter, the record, the offer's unit).
    std::function<bool()> alsoHolds;
};

std::set<QString> keys(std::initializer_list<const char *> names)
{
    std::set<QString> set;
    for (const char *name : names)
        set.insert(QString::fromLatin1(name));
    return set;
}

// No other order that is not cancelled holds the order's unit of its offer.
bool unitFree(RuleContext &ctx, const Order &order, const ResourcePath &orderPath)
{
    QueryDefinition siblings;
    siblings.collection = orderPath.parent();
    siblings.filters.push_back({FieldPath({QStringLiteral("sourceOfferId")}), QueryDefinition::Operator::Equal, Value(order.sourceOfferId)});
    QList<Order> orders;
    for (const StoredDocument &doc : ctx.reader().query(QueryMatcher(siblings), {})) {
        if (const std::optional<Order> other = orderOf(&doc))
            orders.append(*other);
    }
    return !OrderLifecycleChanges::unitHeldElsewhere(order, orders);
}

std::optional<OrderRevision> revisionIn(const std::optional<StoredDocument> &doc)
{
    if (!doc)
        return std::nullopt;
    try {
        return OrderRevision::fromFirestore(doc->path.lastSegment(), doc->fields);
    } catch (const std::exception &) {
        return std::nullopt;
    }
}

std::optional<offers::Offer> offerAt(RuleContext &ctx, const ResourcePath &root, const QString &id)
{
    if (id.trimmed().isEmpty())
        return std::nullopt;
    try {
        const std::optional<StoredDocument> doc = ctx.get(root.child(QStringLiteral("offers")).child(id));
        return doc ? std::optional<offers::Offer>(offers::Offer::fromFirestore(id, doc->fields)) : std::nullopt;
    } catch (const std::exception &) {
        return std::nullopt;
    }
}

// The order's revisions as stored before the commit, ascending by number; unreadable ones left out.
QList<OrderRevision> revisionsOf(RuleContext &ctx, const ResourcePath &root, const QString &orderId)
{
    QueryDefinition revisions;
    revisions.collection = root.child(QStringLiteral("order_revisions"));
    revisions.filters.push_back({FieldPath({QStringLiteral("orderId")}), QueryDefinition::Operator::Equal, Value(orderId)});
    QList<OrderRevision> found;
    for (const StoredDocument &doc : ctx.reader().query(QueryMatcher(revisions), {})) {
        if (const std::optional<OrderRevision> revision = revisionIn(doc))
            found.append(*revision);
    }
    std::stable_sort(found.begin(), found.end(), [](const OrderRevision &a, const OrderRevision &b) { return a.revisionNumber < b.revisionNumber; });
    return found;
}

// The revision of the order with number `n` that this commit moves from `from` to `to`: its
// state before the commit and after it.
std::optional<std::pair<OrderRevision, OrderRevision>> revisionMovedInThisCommit(RuleContext &ctx, const ResourcePath &root, const QString &orderId,
                                                                                 qint64 n, OrderRevisionStatus from, OrderRevisionStatus to)
{
    QueryDefinition revisions;
    revisions.collection = root.child(QStringLiteral("order_revisions"));
    revisions.filters.push_back({FieldPath({QStringLiteral("orderId")}), QueryDefinition::Operator::Equal, Value(orderId)});
    for (const StoredDocument &doc : ctx.reader().query(QueryMatcher(revisions), {})) {
        const std::optional<OrderRevision> before = revisionIn(doc);
        if (!before || before->revisionNumber != n || before->status != from)
            continue;
        try {
            const std::optional<OrderRevision> after = revisionIn(ctx.getAfter(doc.path));
            if (after && after->status == to && after->orderId == orderId && after->revisionNumber == n)
                return std::make_pair(*before, *after);
        } catch (const std::exception &) {
            return std::nullopt;
        }
    }
    return std::nullopt;
}

// The keys of the stored form in which `expected` differs from `before`.
std::set<QString> differingKeys(const Order &before, const Order &expected)
{
    const MapValue from = OrderJson::toFirestore(before);
    const MapValue to = OrderJson::toFirestore(expected);
    std::set<QString> keys;
    for (const auto &[key, value] : from) {
        const auto it = to.find(key);
        if (it == to.end() || !(it->second == value))
            keys.insert(key);
    }
    for (const auto &[key, value] : to) {
        if (from.find(key) == from.end())
            keys.insert(key);
    }
    return keys;
}

// An order put back by the cancellation of its active approved revision, in the commit that
// cancels it, by who may cancel it, onto one of the offers its revision chain names.
void addRevisionReverted(RuleContext &ctx, const Order &before, const Order &after, const features::auth::AppUser &user,
                         const ResourcePath &path, const std::function<void(std::set<QString>, std::optional<Order>)> &add)
{
    const std::optional<ResourcePath> root = productRootOf(path);
    const qint64 n = before.activeRevisionNumber;
    if (!root || n < 1 || after.activeRevisionNumber != n - 1)
        return;
    const auto moved = revisionMovedInThisCommit(ctx, *root, before.id, n, OrderRevisionStatus::approved, OrderRevisionStatus::cancelled);
    if (!moved || !OrderRevisionPolicy::canCancelRevision(before, moved->first, user))
        return;
    std::set<QString> candidates{before.sourceOfferId, after.activeSourceOfferId.value_or(QString())};
    if (const std::optional<offers::Offer> revisionOffer = offerAt(ctx, *root, moved->first.revisionOfferId.value_or(QString())))
        candidates.insert(revisionOffer->parentOfferId.value_or(QString()));
    try {
        const std::optional<StoredDocument> record =
            ctx.get(root->child(QStringLiteral("financial_records")).child(FinancialRecord::documentId(before.id, n - 1)));
        candidates.insert(Checks::stringField(record ? &*record : nullptr, "sourceOfferId"));
    } catch (const std::exception &) {
    }
    const QList<OrderRevision> history = revisionsOf(ctx, *root, before.id);
    for (const QString &candidate : candidates) {
        const std::optional<offers::Offer> baseline = offerAt(ctx, *root, candidate);
        if (!baseline)
            continue;
        const Order expected = OrderRevisionRevertService::revertApprovedRevision(*baseline, before, moved->first,
                                                                                  OrderRevisionGroupResolver::groupCarrying(history, baseline->id));
        add(differingKeys(before, expected), expected);
    }
}

std::vector<Operation> operationsOn(RuleContext &ctx, const Order &before, const Order &after, const features::auth::AppUser &user,
                                    const ResourcePath &path)
{
    using Lifecycle = OrderLifecycleChanges;
    using Workflow = OrderWorkflowChanges;
    const QString uid = ctx.uid();
    std::vector<Operation> operations;
    const auto add = [&operations](std::set<QString> fields, std::optional<Order> expected, std::function<bool()> alsoHolds = {}) {
        operations.push_back(Operation{std::move(fields), std::move(expected), std::move(alsoHolds)});
    };

    if (after.cancelledAt) {
        add(keys({"status", "statusBeforeCancel", "cancelledByUserId", "cancelledAt", "cancellationReason"}),
            Workflow::rejected(before, user, uid, after.cancellationReason.value_or(QString()), *after.cancelledAt));
        add(keys({"status", "statusBeforeCancel", "cancelledByUserId", "cancelledAt"}), Lifecycle::cancelled(before, user, uid, *after.cancelledAt));
    }
    if (after.reactivatedAt) {
        add(keys({"status", "reactivatedByUserId", "reactivatedAt", "statusBeforeCancel", "cancelledByUserId", "cancelledAt", "cancellationReason"}),
            Lifecycle::reactivated(before, user, uid, *after.reactivatedAt), [&ctx, after, path] { return unitFree(ctx, after, path); });
    }
    const std::set<QString> holdFields = keys({"isOnHold", "holdReason", "holdNotes", "holdSetByUserId", "holdSetAt"});
    if (after.holdSetAt && after.holdReason)
        add(holdFields, Lifecycle::held(before, user, uid, after.holdNotes, *after.holdReason, *after.holdSetAt));
    add(holdFields, Lifecycle::released(before, user));
    const std::set<QString> dateFields =
        keys({"plannedAssemblyDate", "plannedAssemblyDateKeys", "plannedAssemblyDateAssignedAt", "plannedAssemblyDateAssignedByUserId", "assemblyPlanSortAt"});
    if (after.plannedAssemblyDateAssignedAt) {
        // The plan spreads an order over fourteen days at most; an order stored with more before
        // that limit may still be moved as the block it is.
        const qsizetype days = OrderAssemblyOccupancy::dateKeys(after).size();
        const bool withinDayLimit =
            days <= OrderAssemblyOccupancy::kMaxPickerDays || days == OrderAssemblyOccupancy::dateKeys(before).size();
        add(dateFields, Lifecycle::datedOnKeys(before, user, uid, OrderAssemblyOccupancy::dateKeys(after), *after.plannedAssemblyDateAssignedAt,
                                               after.assemblyPlanSortAt),
            [withinDayLimit] { return withinDayLimit; });
    }
    add(dateFields, Lifecycle::undated(before, user));
    // A day of the assembly plan put in a new order: only the order's place within its day, by
    // who places items on the plan, on an order that stands on it (finished ones too, which keep
    // their days but are re-sorted with the rest of the day).
    if (before.plannedAssemblyDate && after.assemblyPlanSortAt
        && (auth::UserEditPolicy::isRootUser(user) || user.isManager() || user.approveOrders())) {
        OrderCopyWith sorted;
        sorted.assemblyPlanSortAt = after.assemblyPlanSortAt;
        add(keys({"assemblyPlanSortAt"}), before.copyWith(sorted));
    }
    // The count is the stored form's mirror of the completed stages for older copies of the app.
    const std::set<QString> stageFields =
        keys({"productionRuns", "productionStageSnapshot", "completedProductionStages", "completedProductionStageCount"});
    if (const std::optional<OrderProductionStageEntry> entry = OrderProductionStageResolver::lastCompletedEntry(after); entry && entry->enteredAt)
        add(stageFields, Workflow::stageCompleted(before, user, uid, entry->completionNotes, *entry->enteredAt));
    add(stageFields, Workflow::stageReverted(before, user));
    const auto addRevisionOperation = [&add](std::set<QString> fields, std::optional<Order> expected) { add(std::move(fields), std::move(expected)); };
    addRevisionReverted(ctx, before, after, user, path, addRevisionOperation);
    if (OrderRecordAccessPolicy::canManageOrderAccess(before, user)) {
        OrderCopyWith access;
        access.visibleToUserIds = after.visibleToUserIds;
        add(keys({"visibleToUserIds"}), before.copyWith(access));
    }
    return operations;
}

} // namespace

// The caller as the policies know a user: its record in the firm, the root as the back end sees
// it. The address plays no part here, so no policy asks the process's own sign-in about it.
std::optional<features::auth::AppUser> orderRuleCaller(RuleContext &ctx, const QString &company)
{
    if (!ctx.isMember(company))
        return std::nullopt;
    const std::optional<cloud::StoredDocument> record = ctx.userRecord(company, ctx.uid());
    if (!record)
        return std::nullopt;
    cloud::MapValue fields = record->fields;
    fields[QStringLiteral("id")] = cloud::Value(ctx.uid());
    // Rights decide here; a record without a name or an address still has them.
    fields.try_emplace(QStringLiteral("name"), cloud::Value(QString()));
    fields.try_emplace(QStringLiteral("email"), cloud::Value(QString()));
    try {
        return features::auth::AppUser::fromFirestore(fields).withIsRoot(ctx.isRoot(company)).withEmail(QString());
    } catch (const std::exception &) {
        return std::nullopt;
    }
}

bool orderUpdateAllowed(RuleContext &ctx, const Vars &, const Write &w)
{
    if (!ctx.signedIn() || !w.before || !w.after)
        return false;
    const QString company = companyOf(w.before->path);
    const std::optional<features::auth::AppUser> user = orderRuleCaller(ctx, company);
    const std::optional<Order> before = orderOf(w.before);
    const std::optional<Order> after = orderOf(w.after);
    if (!user || !before || !after || !OrderVisibility::canViewOrder(*before, *user))
        return false;
    const std::set<QString> changed = Checks::changedFields(w.before, w.after);
    if (changed.empty())
        return true;
    // Judged on the stored form as the client's update makes it: an unchanged key keeps the
    // value the order as read gives it, whatever older layout the document itself still has. A
    // whole order read back from the write may differ in keys the reader derives (an older
    // layout's production run), which no operation writes.
    const MapValue read = OrderJson::toFirestore(*before);
    const auto written = [&](const QString &key) -> std::optional<Value> {
        const MapValue &from = changed.count(key) > 0 ? w.after->fields : read;
        const auto it = from.find(key);
        return it == from.end() ? std::nullopt : std::optional<Value>(it->second);
    };
    for (const Operation &operation : operationsOn(ctx, *before, *after, *user, w.before->path)) {
        if (!operation.expected)
            continue;
        const bool ownFields = std::all_of(changed.begin(), changed.end(), [&operation](const QString &key) {
            return operation.fields.count(key) > 0;
        });
        if (!ownFields)
            continue;
        const MapValue expected = OrderJson::toFirestore(*operation.expected);
        const bool asTheOperationGives = std::all_of(operation.fields.begin(), operation.fields.end(), [&](const QString &key) {
            const auto it = expected.find(key);
            const std::optional<Value> wanted = it == expected.end() ? std::nullopt : std::optional<Value>(it->second);
            return written(key) == wanted;
        });
        if (asTheOperationGives && (!operation.alsoHolds || operation.alsoHolds()))
            return true;
    }
    return false;
}

} // namespace features::orders
