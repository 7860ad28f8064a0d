#include "cloud/documents/listener_hub.h"

#include "cloud/documents/local_document_backend.h"
#include "cloud/documents/document_constants.h"
#include "cloud/documents/query_matcher.h"

#include <QDebug>
#include <QSet>

#include <algorithm>
#include <set>

namespace cloud {

namespace {

// The positions in `docs` of the documents at `paths`. Ids are compared first: whole paths, of
// six segments and more, cost a string compare each for every document of a large result.
std::vector<size_t> positionsOf(const std::vector<StoredDocument> &docs, const std::set<ResourcePath> &paths)
{
    QSet<QString> ids;
    for (const ResourcePath &path : paths)
        ids.insert(path.segments().constLast());
    std::vector<size_t> found;
    for (size_t i = 0; i < docs.size(); ++i) {
        if (ids.contains(docs[i].path.segments().constLast()) && paths.count(docs[i].path))
            found.push_back(i);
    }
    return found;
}

BackEndException asBackEndError(const std::exception &e)
{
    return BackEndException(documents::kPlugin, codes::kInternal, QString::fromUtf8(e.what()));
}

// Who may see what follows the caller's account record, its member record in the firm and the
// firm's own document (rights narrow some collections' results), so a change of any of them
// makes every listener look again. Without a member model no rule asks about members.
bool decidesAccess(const ResourcePath &path, const MemberModel *members)
{
    const QStringList &segments = path.segments();
    if (segments.size() == 2 && segments.front() == QLatin1String("companies"))
        return true;
    return members && (!members->accountAt(path).isEmpty() || members->isMemberRecord(path));
}

// The document at `path` as a delivery read it; null when the delivery did not read it.
const std::optional<StoredDocument> *readByDelivery(const SharedChanges *shared, const ResourcePath &path)
{
    if (!shared)
        return nullptr;
    const auto found = shared->documents.find(path);
    return found == shared->documents.end() ? nullptr : &found->second;
}

// Whether two paths lie under the same top-level document (a firm): the rules that decide a
// document read nothing outside its firm but the callers' global records.
bool sameScope(const ResourcePath &a, const ResourcePath &b)
{
    const QStringList &x = a.segments();
    const QStringList &y = b.segments();
    return x.size() >= 2 && y.size() >= 2 && x[0] == y[0] && x[1] == y[1];
}

} // namespace

ListenerHub::ListenerHub(LocalDocumentBackend &client)
    : client_(client)
{
    poll_.setInterval(documents::kExternalChangePollMs);
    connect(&poll_, &QTimer::timeout, this, [this] {
        try {
            if (client_.engine().hasExternalChanges())
                catchUp();
        } catch (const BackEndException &e) {
            // The store went away under us: every listener learns it once and ends.
            std::vector<int> ids;
            for (const auto &entry : entries_)
                ids.push_back(entry.first);
            for (int id : ids)
                fail(id, e);
        }
    });
}

ListenerHub::~ListenerHub() = default;

int ListenerHub::watchDocument(const ResourcePath &path, DocumentCallback onNext, ErrorCallback onError)
{
    Entry entry;
    entry.path = path;
    entry.onDocument = std::move(onNext);
    entry.onError = std::move(onError);
    return add(std::move(entry));
}

int ListenerHub::watchQuery(const QueryDefinition &query, QueryCallback onNext, ErrorCallback onError)
{
    Entry entry;
    entry.isQuery = true;
    entry.query = query;
    entry.onQuery = std::move(onNext);
    entry.onError = std::move(onError);
    return add(std::move(entry));
}

int ListenerHub::add(Entry entry)
{
    if (entries_.empty()) {
        // Changes from before the first listener are of no interest to anyone. Asked in this
        // order, a commit landing between the two is heard of again, not lost.
        client_.engine().hasExternalChanges();
        lastSequence_ = client_.engine().latestSequence();
    }
    const int id = nextId_++;
    entries_.emplace(id, std::move(entry));
    updatePolling();
    // The first snapshot comes on the next turn of the event loop, as every later one does.
    QMetaObject::invokeMethod(this, [this, id] { deliverFirst(id); }, Qt::QueuedConnection);
    return id;
}

void ListenerHub::remove(int id)
{
    entries_.erase(id);
    updatePolling();
}

void ListenerHub::updatePolling()
{
    if (entries_.empty() || followsShared_)
        poll_.stop();
    else if (!poll_.isActive())
        poll_.start();
}

void ListenerHub::notifyLocalCommit()
{
    if (entries_.empty() || catchUpQueued_ || followsShared_)
        return;
    catchUpQueued_ = true;
    QMetaObject::invokeMethod(this, [this] {
        catchUpQueued_ = false;
        try {
            catchUp();
        } catch (const BackEndException &e) {
            qDebug().noquote() << "Listener catch-up failed: " + QString::fromUtf8(e.what());
        }
    }, Qt::QueuedConnection);
}

void ListenerHub::fail(int id, const BackEndException &error)
{
    const auto it = entries_.find(id);
    if (it == entries_.end())
        return;
    const ErrorCallback onError = it->second.onError;
    entries_.erase(it);
    updatePolling();
    if (onError)
        onError(error);
}

void ListenerHub::deliverFirst(int id)
{
    if (!entries_.count(id))
        return;
    try {
        refresh(id, {}, true);
    } catch (const BackEndException &e) {
        fail(id, e);
    } catch (const std::exception &e) {
        fail(id, asBackEndError(e));
    }
}

void ListenerHub::catchUp()
{
    if (entries_.empty())
        return;
    const DocumentEngine::ChangeSet changes = client_.engine().changesSince(lastSequence_);
    lastSequence_ = changes.latest;
    if (changes.complete && changes.paths.empty())
        return;
    std::vector<int> ids;
    for (const auto &entry : entries_)
        ids.push_back(entry.first);
    refreshEach(ids, changes.paths, !changes.complete, nullptr);
}

void ListenerHub::refreshEach(const std::vector<int> &ids, const std::vector<ResourcePath> &changed, bool everything, const SharedChanges *shared)
{
    for (int id : ids) {
        // A listener's callback may have removed others.
        const auto it = entries_.find(id);
        if (it == entries_.end() || !it->second.delivered)
            continue;
        try {
            refresh(id, changed, everything, shared);
        } catch (const BackEndException &e) {
            fail(id, e);
        } catch (const std::exception &e) {
            fail(id, asBackEndError(e));
        }
    }
}

void ListenerHub::followSharedChanges()
{
    followsShared_ = true;
    updatePolling();
}

void ListenerHub::deliver(const SharedChanges &changes)
{
    if (entries_.empty() || changes.latest <= lastSequence_)
        return;
    if (changes.since > lastSequence_) {
        // Commits between the two are not in this delivery: the log is read here for them.
        try {
            catchUp();
        } catch (const BackEndException &e) {
            qDebug().noquote() << "Listener catch-up failed: " + QString::fromUtf8(e.what());
        }
        return;
    }
    lastSequence_ = changes.latest;

    bool touchesAccess = !changes.complete;
    for (const ResourcePath &path : changes.paths)
        touchesAccess = touchesAccess || decidesAccess(path, client_.memberModel());
    // Only the listeners the changes can concern look: a document listener at a change in its
    // firm (its rules may read the firm's other documents), a query listener at a change in its
    // collection. The others receive nothing, so they cannot receive what they may no longer read.
    std::vector<int> ids;
    for (const auto &[id, entry] : entries_) {
        bool concerned = touchesAccess;
        for (size_t i = 0; !concerned && i < changes.paths.size(); ++i) {
            const ResourcePath &path = changes.paths[i];
            concerned = entry.isQuery ? path.parent() == entry.query.collection : sameScope(path, entry.path);
        }
        if (concerned && entry.delivered)
            ids.push_back(id);
    }
    if (ids.empty())
        return;
    struct Delivering {
        ListenerHub &hub;
        ~Delivering() { hub.deliveryCaller_.reset(); }
    } delivering{*this};
    deliveryCaller_.emplace(client_.caller());
    refreshEach(ids, changes.paths, !changes.complete, &changes);
}

std::optional<CallerIdentity> ListenerHub::caller()
{
    return deliveryCaller_ ? *deliveryCaller_ : client_.caller();
}

void ListenerHub::refresh(int id, const std::vector<ResourcePath> &changed, bool everything, const SharedChanges *shared)
{
    Entry &entry = entries_.at(id);
    const bool first = !entry.delivered;

    if (!entry.isQuery) {
        // The rules are asked again on every change: access can end without this document moving.
        std::optional<StoredDocument> doc;
        if (shared) {
            // The document as the delivery read it, or as this listener last saw it when the
            // delivery did not change it.
            const std::optional<StoredDocument> *delivered = readByDelivery(shared, entry.path);
            client_.engine().read([&](DocumentEngine::Reader &reader) {
                doc = delivered ? *delivered : (everything ? reader.get(entry.path) : entry.lastDocument);
                client_.checkGet(reader, entry.path, doc, caller());
            });
        } else {
            doc = client_.getDocumentNow(entry.path);
        }
        const bool same = !first && doc.has_value() == entry.lastDocument.has_value() && (!doc || doc->fields == entry.lastDocument->fields);
        if (same)
            return;
        entry.delivered = true;
        entry.lastDocument = doc;
        const DocumentCallback callback = entry.onDocument;
        callback(doc);
        return;
    }

    const QueryMatcher matcher(entry.query);
    const QString collection = entry.query.collection.toString();
    bool touchesCollection = everything;
    bool touchesAccess = false;
    std::vector<ResourcePath> inCollection;
    for (const ResourcePath &path : changed) {
        if (path.parent() == entry.query.collection) {
            touchesCollection = true;
            inCollection.push_back(path);
        }
        // A change of who may see what re-runs the query.
        if (decidesAccess(path, client_.memberModel()))
            touchesAccess = true;
    }

    std::vector<StoredDocument> result;
    std::vector<Change> changes;
    // Set when the changed documents alone gave the new result and its change list, so the held
    // result was updated in place and nothing else of it was copied, sorted or compared.
    bool applied = false;
    client_.engine().read([&](DocumentEngine::Reader &reader) {
        const ListRestriction restriction = client_.checkList(reader, entry.query, caller());
        if (!touchesCollection && !touchesAccess && !first) {
            applied = true;
            return;
        }
        const auto rerun = [&] { result = reader.query(matcher, restriction); };
        const std::optional<qint64> &limit = entry.query.limit;
        if (first || everything || touchesAccess || (limit && entry.query.limitType == QueryDefinition::LimitType::Last)) {
            rerun();
            return;
        }
        // Only the changed documents are read again. They move in or out of the result on their
        // own, except that a full page losing a document must be refilled from the store.
        const std::vector<StoredDocument> &old = entry.lastResult;
        const bool fullPage = limit && qint64(old.size()) >= *limit;
        std::set<ResourcePath> moved(inCollection.begin(), inCollection.end());
        std::set<ResourcePath> wasIn;
        for (size_t i : positionsOf(old, moved))
            wasIn.insert(old[i].path);
        std::vector<StoredDocument> now;
        for (const ResourcePath &path : moved) {
            const std::optional<StoredDocument> *delivered = readByDelivery(shared, path);
            std::optional<StoredDocument> doc = delivered ? *delivered : reader.get(path);
            const bool matches = doc && matcher.matches(*doc) && restriction.admits(*doc);
            const bool withinPage = matches && (!fullPage || matcher.compare(*doc, old.back()) <= 0);
            if (wasIn.count(path) && !withinPage && fullPage) {
                rerun();
                return;
            }
            if (withinPage)
                now.push_back(std::move(*doc));
        }
        changes = applyMoved(matcher, entry.lastResult, moved, std::move(now));
        applied = true;
    });

    if (applied) {
        if (changes.empty())
            return;
    } else if (first) {
        for (size_t i = 0; i < result.size(); ++i)
            changes.push_back(Change{ChangeType::Added, result[i], -1, int(i)});
    } else {
        changes = diff(matcher, entry.lastResult, result);
        if (changes.empty())
            return;
    }
    entry.delivered = true;
    if (!applied)
        entry.lastResult = std::move(result);
    const QueryCallback callback = entry.onQuery;
    callback(entry.lastResult, changes);
}

std::vector<ListenerHub::Change> ListenerHub::applyMoved(const QueryMatcher &matcher, std::vector<StoredDocument> &result,
                                                         const std::set<ResourcePath> &moved, std::vector<StoredDocument> now)
{
    // Where each changed document stood; every other document keeps its place and its order.
    std::map<ResourcePath, size_t> oldAt;
    std::vector<bool> movedAt(result.size(), false);
    for (size_t i : positionsOf(result, moved)) {
        oldAt.emplace(result[i].path, i);
        movedAt[i] = true;
    }
    const auto before = [&](const StoredDocument &a, const StoredDocument &b) { return matcher.compare(a, b) < 0; };
    std::sort(now.begin(), now.end(), before);
    // The old result is sorted, its changed documents by their old values, so a binary search
    // finds where each changed document goes among the unchanged ones.
    std::vector<size_t> slot(now.size());
    for (size_t n = 0; n < now.size(); ++n)
        slot[n] = size_t(std::lower_bound(result.begin(), result.end(), now[n], before) - result.begin());

    // The new order as references: an index into the old result, or -(n + 1) for now[n].
    std::vector<qint64> order;
    order.reserve(result.size() + now.size());
    size_t n = 0;
    for (size_t i = 0; i <= result.size(); ++i) {
        while (n < now.size() && slot[n] <= i)
            order.push_back(-qint64(++n));
        if (i < result.size() && !movedAt[i])
            order.push_back(qint64(i));
    }
    const std::optional<qint64> &limit = matcher.definition().limit;
    if (limit && qint64(order.size()) > *limit)
        order.resize(size_t(std::max<qint64>(*limit, 0)));
    std::vector<bool> kept(result.size(), false);
    std::map<ResourcePath, size_t> nowKept;
    for (qint64 ref : order) {
        if (ref >= 0)
            kept[size_t(ref)] = true;
        else
            nowKept.emplace(now[size_t(-ref - 1)].path, size_t(-ref - 1));
    }

    // In the order diff() gives them: removals by old position, then additions and modifications
    // by new position.
    std::vector<Change> removed, added, modified;
    for (size_t i = 0; i < result.size(); ++i) {
        if (!(movedAt[i] ? nowKept.count(result[i].path) > 0 : kept[i]))
            removed.push_back(Change{ChangeType::Removed, result[i]});
    }
    for (qint64 ref : order) {
        if (ref >= 0)
            continue;
        const StoredDocument &doc = now[size_t(-ref - 1)];
        const auto at = oldAt.find(doc.path);
        if (at == oldAt.end())
            added.push_back(Change{ChangeType::Added, doc});
        else if (!(result[at->second].fields == doc.fields))
            modified.push_back(Change{ChangeType::Modified, doc});
    }
    std::vector<Change> changes = place(matcher, result, std::move(removed), std::move(added), std::move(modified));

    std::vector<StoredDocument> next;
    next.reserve(order.size());
    for (qint64 ref : order)
        next.push_back(ref >= 0 ? std::move(result[size_t(ref)]) : std::move(now[size_t(-ref - 1)]));
    result = std::move(next);
    return changes;
}

std::vector<ListenerHub::Change> ListenerHub::diff(const QueryMatcher &matcher, const std::vector<StoredDocument> &before,
                                                   const std::vector<StoredDocument> &after)
{
    std::map<ResourcePath, const StoredDocument *> old;
    for (const StoredDocument &d : before)
        old.emplace(d.path, &d);
    std::map<ResourcePath, const StoredDocument *> now;
    for (const StoredDocument &d : after)
        now.emplace(d.path, &d);

    std::vector<Change> removed, added, modified;
    for (const StoredDocument &d : before) {
        if (!now.count(d.path))
            removed.push_back(Change{ChangeType::Removed, d});
    }
    for (const StoredDocument &d : after) {
        const auto it = old.find(d.path);
        if (it == old.end())
            added.push_back(Change{ChangeType::Added, d});
        else if (!(it->second->fields == d.fields))
            modified.push_back(Change{ChangeType::Modified, d});
    }

    return place(matcher, before, std::move(removed), std::move(added), std::move(modified));
}

std::vector<ListenerHub::Change> ListenerHub::place(const QueryMatcher &matcher, const std::vector<StoredDocument> &before,
                                                    std::vector<Change> removed, std::vector<Change> added, std::vector<Change> modified)
{
    // Apply the changes one by one to the old list to give each its indexes.
    std::vector<const StoredDocument *> tracker;
    tracker.reserve(before.size() + added.size());
    for (const StoredDocument &d : before)
        tracker.push_back(&d);
    std::vector<Change> result;
    const auto place = [&](Change &change) {
        if (change.type != ChangeType::Added) {
            const QString &id = change.document.path.segments().constLast();
            const auto at = std::find_if(tracker.begin(), tracker.end(), [&](const StoredDocument *d) {
                return d->path.segments().constLast() == id && d->path == change.document.path;
            });
            change.oldIndex = int(at - tracker.begin());
            tracker.erase(at);
        }
        if (change.type != ChangeType::Removed) {
            const auto pos = std::lower_bound(tracker.begin(), tracker.end(), &change.document,
                                              [&](const StoredDocument *a, const StoredDocument *b) { return matcher.compare(*a, *b) < 0; });
            change.newIndex = int(pos - tracker.begin());
            tracker.insert(pos, &change.document);
        }
        result.push_back(change);
    };
    for (Change &c : removed)
        place(c);
    for (Change &c : added)
        place(c);
    for (Change &c : modified)
        place(c);
    return result;
}

} // namespace cloud
