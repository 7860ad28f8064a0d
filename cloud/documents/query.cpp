/*
 * Builds queries step by step and runs them through the document backend. Each builder method
 * copies the query and changes the copy, so a query can be shared and refined in several
 * directions. Reads and counts hand the finished definition to the backend, and reads wrap the
 * documents returned in snapshots. A listener also keeps its last snapshot and moves it forward by
 * the backend's change list, falling back to a full rebuild when the two disagree.
 */
#include "cloud/documents/query.h"

#include "cloud/documents/document_backend.h"
#include "cloud/documents/document_constants.h"
#include "cloud/documents/index_plan.h"
#include "cloud/documents/query_matcher.h"

namespace cloud {

namespace {

QuerySnapshot makeSnapshot(const std::shared_ptr<DocumentBackend> &client, std::vector<StoredDocument> docs,
                           const std::vector<ListenerHub::Change> &changes)
{
    std::vector<DocumentSnapshot> snapshots;
    snapshots.reserve(docs.size());
    for (StoredDocument &doc : docs) {
        // The path is copied out first, because the document it belongs to is moved in the next
        // statement.
        ResourcePath path = doc.path;
        snapshots.emplace_back(client, std::move(path), std::make_shared<const StoredDocument>(std::move(doc)));
    }
    std::vector<DocumentChange> list;
    list.reserve(changes.size());
    for (const ListenerHub::Change &change : changes) {
        const auto type = change.type == ListenerHub::ChangeType::Added
            ? DocumentChange::Type::Added
            : (change.type == ListenerHub::ChangeType::Modified ? DocumentChange::Type::Modified : DocumentChange::Type::Removed);
        list.emplace_back(type, DocumentSnapshot(client, change.document.path, std::make_shared<const StoredDocument>(change.document)),
                          change.oldIndex, change.newIndex);
    }
    return QuerySnapshot(std::move(snapshots), std::move(list));
}

// The next snapshot from the last one's documents and the change list; where the changes do not
// lead to exactly `docs` (a backend that gave a change list of another result), every document
// is taken from `docs` instead.
QuerySnapshot advanceSnapshot(const std::shared_ptr<DocumentBackend> &client, const std::vector<DocumentSnapshot> &last,
                              const std::vector<StoredDocument> &docs, const std::vector<ListenerHub::Change> &changes)
{
    std::vector<DocumentSnapshot> next = last;
    std::vector<DocumentChange> list;
    list.reserve(changes.size());
    bool consistent = true;
    // The changes are replayed in order, and each index refers to the list as the changes before
    // it left it. A modified document is taken out and put back: in [A, B, C], B with old index 1
    // and new index 2 gives [A, C] and then [A, C, B].
    for (const ListenerHub::Change &change : changes) {
        DocumentSnapshot snapshot(client, change.document.path, std::make_shared<const StoredDocument>(change.document));
        const auto type = change.type == ListenerHub::ChangeType::Added
            ? DocumentChange::Type::Added
            : (change.type == ListenerHub::ChangeType::Modified ? DocumentChange::Type::Modified : DocumentChange::Type::Removed);
        if (change.type != ListenerHub::ChangeType::Added) {
            // The path is compared as well as the range, so that an index pointing at another
            // document is noticed before anything is erased.
            if (change.oldIndex < 0 || change.oldIndex >= int(next.size()) || !(next[size_t(change.oldIndex)].path() == change.document.path))
                consistent = false;
            else
                next.erase(next.begin() + change.oldIndex);
        }
        if (consistent && change.type != ListenerHub::ChangeType::Removed) {
            // An index equal to the size is allowed and appends.
            if (change.newIndex < 0 || change.newIndex > int(next.size()))
                consistent = false;
            else
                next.insert(next.begin() + change.newIndex, snapshot);
        }
        list.emplace_back(type, std::move(snapshot), change.oldIndex, change.newIndex);
    }
    if (consistent && next.size() == docs.size()) {
        // The paths are checked in full; the documents' contents are trusted to the change list.
        for (size_t i = 0; i < docs.size() && consistent; ++i)
            consistent = next[i].path() == docs[i].path;
    } else {
        consistent = false;
    }
    // The partly replayed list is dropped here, but the backend's changes are still reported as
    // given.
    if (!consistent)
        return makeSnapshot(client, docs, changes);
    return QuerySnapshot(std::move(next), std::move(list));
}

} // namespace

Query::Query(std::shared_ptr<DocumentBackend> client, QueryDefinition definition)
    : client_(std::move(client))
    , definition_(std::move(definition))
{
}

Query Query::where(const FieldPath &field, Operator op, const Value &value) const
{
    Query next = *this;
    next.definition_.filters.push_back(QueryDefinition::Filter{field, op, value});
    return next;
}

Query Query::orderBy(const FieldPath &field, Direction direction) const
{
    Query next = *this;
    next.definition_.orderBy.push_back(QueryDefinition::Order{field, direction == Direction::Descending});
    return next;
}

// The query holds a single limit, so a later `limit` or `limitToLast` replaces an earlier one,
// side included.
Query Query::limit(qint64 count) const
{
    Query next = *this;
    next.definition_.limit = count;
    next.definition_.limitType = QueryDefinition::LimitType::First;
    return next;
}

Query Query::limitToLast(qint64 count) const
{
    Query next = *this;
    next.definition_.limit = count;
    next.definition_.limitType = QueryDefinition::LimitType::Last;
    return next;
}

// Start and end are separate slots with one bound each: `startAfter` replaces an earlier `startAt`
// but leaves the end bound alone.
Query Query::withBound(const ArrayValue &values, bool start, bool inclusive) const
{
    Query next = *this;
    (start ? next.definition_.startAt : next.definition_.endAt) = QueryDefinition::Bound{values, inclusive};
    return next;
}

// Turns a document into plain cursor values. It reads the sort keys the query has at this moment,
// so `orderBy` has to come before the cursor. Ordered by `age`, a document "x" with age 30 gives
// the values [30, "x"].
Query Query::withBound(const DocumentSnapshot &document, bool start, bool inclusive) const
{
    if (!document.exists()) {
        throw BackEndException(documents::kPlugin, codes::kInvalidArgument,
                                QStringLiteral("A query cursor needs an existing document, not %1.").arg(document.path().toString()));
    }
    // The document's position: its values of the sort keys, then its id.
    std::vector<FieldPath> keys;
    for (const QueryDefinition::Order &order : definition_.orderBy)
        keys.push_back(order.field);
    // Without an explicit order, the field of the first inequality filter serves as the sort key.
    // With no such filter either, the position is the document id alone.
    if (keys.empty()) {
        for (const QueryDefinition::Filter &filter : definition_.filters) {
            if (QueryDefinition::isInequality(filter.op)) {
                keys.push_back(filter.field);
                break;
            }
        }
    }
    ArrayValue values;
    for (const FieldPath &key : keys) {
        if (key.isDocumentId()) {
            values.push_back(Value(document.id()));
            continue;
        }
        // Computed names are worked out from the document's data and the name of its collection,
        // not looked up as fields.
        if (IndexPlan::isComputedName(key.segments().front())) {
            std::optional<Value> computed =
                IndexPlan::computeInApplication(document.path().parent().lastSegment(), key.segments().front(), document.data());
            // `at` may point into `computed`, which therefore has to live until the value has been
            // copied into the list. A longer key looks up its remaining segments inside the
            // computed value.
            const Value *at = computed ? (key.size() == 1 ? &*computed : computed->find(FieldPath(key.segments().mid(1)))) : nullptr;
            if (!at) {
                throw BackEndException(documents::kPlugin, codes::kInvalidArgument,
                                        QStringLiteral("The cursor document %1 has no value of \"%2\" to order by.").arg(document.path().toString(), key.toString()));
            }
            values.push_back(*at);
            continue;
        }
        if (!document.contains(key)) {
            throw BackEndException(documents::kPlugin, codes::kInvalidArgument,
                                    QStringLiteral("The cursor document %1 has no field \"%2\" to order by.").arg(document.path().toString(), key.toString()));
        }
        values.push_back(document.get(key));
    }
    // The id breaks ties between documents with equal sort values; it is not added twice when the
    // order already ends with it.
    if (keys.empty() || !keys.back().isDocumentId())
        values.push_back(Value(document.id()));
    return withBound(values, start, inclusive);
}

Query Query::startAt(const ArrayValue &values) const { return withBound(values, true, true); }
Query Query::startAfter(const ArrayValue &values) const { return withBound(values, true, false); }
Query Query::endAt(const ArrayValue &values) const { return withBound(values, false, true); }
Query Query::endBefore(const ArrayValue &values) const { return withBound(values, false, false); }
Query Query::startAt(const DocumentSnapshot &document) const { return withBound(document, true, true); }
Query Query::startAfter(const DocumentSnapshot &document) const { return withBound(document, true, false); }
Query Query::endAt(const DocumentSnapshot &document) const { return withBound(document, false, true); }
Query Query::endBefore(const DocumentSnapshot &document) const { return withBound(document, false, false); }

QCoro::Task<QuerySnapshot> Query::get(GetOptions) const
{
    // Copies first: the coroutine may outlive this query object.
    const std::shared_ptr<DocumentBackend> client = client_;
    const QueryDefinition definition = definition_;
    std::vector<StoredDocument> docs = co_await client->runQuery(definition);
    // The change list is left empty here and filled from the finished snapshots below, so both
    // lists are built from the same ones.
    QuerySnapshot snapshot = makeSnapshot(client, std::move(docs), {});
    // A one-time read lists every document as added, as a first listener snapshot does.
    std::vector<DocumentChange> changes;
    changes.reserve(snapshot.docs().size());
    for (size_t i = 0; i < snapshot.docs().size(); ++i)
        changes.emplace_back(DocumentChange::Type::Added, snapshot.docs()[i], -1, int(i));
    co_return QuerySnapshot(snapshot.docs(), std::move(changes));
}

QCoro::Task<qint64> Query::count() const
{
    // Copied into the coroutine for the same reason as in `get`.
    const std::shared_ptr<DocumentBackend> client = client_;
    const QueryDefinition definition = definition_;
    co_return co_await client->countQuery(definition);
}

ListenerRegistration Query::addSnapshotListener(std::function<void(const QuerySnapshot &)> onNext,
                                                std::function<void(const BackEndException &)> onError) const
{
    // Invalid queries fail here rather than in the first callback.
    const QueryMatcher check(definition_);
    // The callback holds the backend weakly, so that a listener does not keep alive the very
    // backend it is registered with. Once the backend is gone, a late call does nothing.
    const std::weak_ptr<DocumentBackend> weak = client_;
    // The last snapshot's documents: a change copies only the documents it names, and the others
    // are shared with the snapshot before.
    auto shown = std::make_shared<std::vector<DocumentSnapshot>>();
    // A flag of its own is needed because an empty `shown` could also mean that the last result
    // had no documents. Both are shared pointers, so copies of the callback work on the same
    // state.
    auto delivered = std::make_shared<bool>(false);
    const int id = client_->watchQuery(
        definition_,
        [weak, shown, delivered, onNext = std::move(onNext)](const std::vector<StoredDocument> &docs,
                                                            const std::vector<ListenerHub::Change> &changes) {
            const auto client = weak.lock();
            if (!client)
                return;
            // The first call has nothing to advance from and builds everything. The state is
            // stored before `onNext` runs, so a further snapshot arriving during that call would
            // build on this one.
            QuerySnapshot snapshot = *delivered ? advanceSnapshot(client, *shown, docs, changes) : makeSnapshot(client, docs, changes);
            *delivered = true;
            *shown = snapshot.docs();
            onNext(snapshot);
        },
        std::move(onError));
    return ListenerRegistration(client_, id);
}

} // namespace cloud
