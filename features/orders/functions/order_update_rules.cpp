#include "features/orders/functions/order_update_rules.h"

#include "features/orders/functions/order_rule_checks.h"
#include "features/features_namespace.h"

#include "cloud/documents/rule_terms.h"
#include "features/auth/models/app_user.h"
#include "features/auth/utils/user_edit_policy.h"
#include "features/orders/models/financial_record.h"
#include "features/orders/models/order_json.h"
#include "features/orders/services/order_detail_lifecycle_ops.h"
#include "features/orders/services/order_detail_workflow_ops.h"
#include "features/orders/services/order_revision_apply_service.h"
#include "features/orders/services/order_revision_revert_service.h"
#include "features/orders/utils/order_revision_policy.h"
#include "features/orders/utils/order_assembly_occupancy.h"
#include "features/orders/utils/order_production_stage_resolver.h"
#include "features/orders/utils/order_record_access_policy.h"
#include "features/orders/utils/order_visibility.h"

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

std::optional<qint64> counterValue(const std::optional<StoredDocument> &counter)
{
    return OrderDetailWorkflowOps::lastWorkOrderNumber(counter ? std::optional<MapValue>(counter->fields) : std::nullopt);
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

// The approval took the counter's next number and filed its record in the same commit.
bool approvalCommitHolds(RuleContext &ctx, const Order &before, const Order &after, const ResourcePath &orderPath)
{
    const std::optional<ResourcePath> root = productRootOf(orderPath);
    if (!root || !after.workOrderNumber)
        return false;
    if (!before.workOrderNumber) {
        const ResourcePath counterPath = root->child(QStringLiteral("counters")).child(QStringLiteral("work_order_number"));
        const std::optional<qint64> was = counterValue(ctx.get(counterPath));
        const std::optional<StoredDocument> now = ctx.getAfter(counterPath);
        if (!now || counterValue(now) != *after.workOrderNumber || *was + 1 != *after.workOrderNumber)
            return false;
    }
    const ResourcePath recordPath = root->child(QStringLiteral("financial_records")).child(FinancialRecord::documentId(after.id, 0));
    const std::optional<StoredDocument> record = ctx.getAfter(recordPath);
    if (!record)
        return false;
    return Checks::stringField(&*record, "orderId") == after.id && Checks::fieldOf(&*record, "workOrderNumber")
        && Checks::fieldOf(&*record, "workOrderNumber")->isNumber()
        && Checks::fieldOf(&*record, "workOrderNumber")->toInteger() == *after.workOrderNumber;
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
    return !OrderDetailLifecycleOps::unitHeldElsewhere(order, orders);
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

// An order rebuilt by the approval of its revision: in the commit that approves the revision
// whose number the order now follows, from that revision's offer, for who may approve it.
void addRevisionApplied(RuleContext &ctx, const Order &before, const Order &after, const features::auth::AppUser &user,
                        const ResourcePath &path, const std::function<void(std::set<QString>, std::optional<Order>)> &add)
{
    const std::optional<ResourcePath> root = productRootOf(path);
    if (!root || after.activeRevisionNumber <= before.activeRevisionNumber || after.productionRuns.isEmpty())
        return;
    const auto moved = revisionMovedInThisCommit(ctx, *root, before.id, after.activeRevisionNumber, OrderRevisionStatus::pendingCustomerApproval,
                                                 OrderRevisionStatus::approved);
    if (!moved || !OrderRevisionPolicy::canApproveRevision(moved->first, user))
        return;
    const QString offerId = moved->first.revisionOfferId.value_or(QString());
    const std::optional<offers::Offer> offer = offerAt(ctx, *root, offerId);
    const std::optional<cloud::Timestamp> startedAt = after.productionRuns.last().startedAt;
    if (!offer || !startedAt)
        return;
    const Order expected = OrderRevisionApplyService::applyApprovedRevision(before, moved->second, *offer, after.productionStageSnapshot, *startedAt);
    add(differingKeys(before, expected), expected);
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
    for (const QString &candidate : candidates) {
        const std::optional<offers::Offer> baseline = offerAt(ctx, *root, candidate);
        if (!baseline)
            continue;
        const Order expected = OrderRevisionRevertService::revertApprovedRevision(*baseline, before, moved->first);
        add(differingKeys(before, expected), expected);
    }
}

std::vector<Operation> operationsOn(RuleContext &ctx, const Order &before, const Order &after, const features::auth::AppUser &user,
                                    const ResourcePath &path)
{
    using Lifecycle = OrderDetailLifecycleOps;
    using Workflow = OrderDetailWorkflowOps;
    const QString uid = ctx.uid();
    std::vector<Operation> operations;
    const auto add = [&operations](std::set<QString> fields, std::optional<Order> expected, std::function<bool()> alsoHolds = {}) {
        operations.push_back(Operation{std::move(fields), std::move(expected), std::move(alsoHolds)});
    };

    if (after.workOrderNumber && after.approvedAt) {
        add(keys({"status", "workOrderNumber", "approvedByUserId", "approvedAt", "productionStageSnapshot"}),
            Workflow::approved(before, user, uid, *after.workOrderNumber, *after.approvedAt, after.productionStageSnapshot),
            [&ctx, before, after, path] { return approvalCommitHolds(ctx, before, after, path); });
    }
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
    addRevisionApplied(ctx, before, after, user, path, addRevisionOperation);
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
    // A changed offer price carried into the order by whoever sees it: only to what the offer in
    // force holds, and never into a cancelled order.
    return before->status != OrderStatus::cancelled && OrderRuleChecks::pricingFollowsSourceOffer(ctx, w.before, w.after);
}

bool workOrderCounterWriteAllowed(RuleContext &ctx, const Vars &, const Write &w)
{
    if (!ctx.signedIn() || !w.after)
        return false;
    const QString company = companyOf(w.after->path);
    const std::optional<features::auth::AppUser> user = orderRuleCaller(ctx, company);
    if (!user || !(user->isRoot() || user->isManager() || user->approveOrders()))
        return false;
    if (!Checks::onlyKeys(w.after, {OrderDetailWorkflowOps::kCounterCurrentKey}))
        return false;
    const Value *current = Checks::fieldOf(w.after, OrderDetailWorkflowOps::kCounterCurrentKey);
    const std::optional<StoredDocument> was = w.before ? std::optional<StoredDocument>(*w.before) : std::nullopt;
    return current && current->isInteger() && current->toInteger() == *counterValue(was) + 1;
}

bool approvalFinancialRecordWriteAllowed(RuleContext &ctx, const Vars &, const Write &w)
{
    if (!ctx.signedIn() || !w.after)
        return false;
    const std::optional<ResourcePath> root = productRootOf(w.after->path);
    const QString orderId = Checks::stringField(w.after, "orderId");
    if (!root || orderId.isEmpty() || w.after->path.lastSegment() != FinancialRecord::documentId(orderId, 0))
        return false;
    const ResourcePath orderPath = root->child(QStringLiteral("orders")).child(orderId);
    const std::optional<StoredDocument> was = ctx.get(orderPath);
    const std::optional<StoredDocument> is = ctx.getAfter(orderPath);
    const std::optional<Order> before = was ? orderOf(&*was) : std::nullopt;
    const std::optional<Order> after = is ? orderOf(&*is) : std::nullopt;
    if (!before || !after || before->status != OrderStatus::pendingApproval || after->status != OrderStatus::approved)
        return false;
    const Value *number = Checks::fieldOf(w.after, "workOrderNumber");
    return after->approvedByUserId == ctx.uid() && after->workOrderNumber && number && number->isNumber()
        && number->toInteger() == *after->workOrderNumber;
}

} // namespace features::orders
