#pragma once

#include "cloud/back_end_exception.h"
#include "cloud/caller_identity.h"
#include "cloud/documents/query_definition.h"
#include "cloud/documents/stored_document.h"

#include <QObject>
#include <QTimer>

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <vector>

namespace cloud {

class LocalDocumentBackend;
class QueryMatcher;

// What the commits after `since` up to `latest` changed, read once by the host of many hubs on
// one store (the server, for all its connections) and handed to each: the changed paths, each
// with its document as it stands now (none: deleted). Holds documents nobody has been allowed
// to read yet; each hub lets through only what its caller may read.
struct SharedChanges {
    qint64 since = 0;
    qint64 latest = 0;
    // False when the store no longer remembers every change since `since`: every listener
    // looks again, and `documents` is empty.
    bool complete = true;
    std::vector<ResourcePath> paths; // each once
    std::map<ResourcePath, std::optional<StoredDocument>> documents;
};

// Keeps the live listeners of one store handle and tells each of them about committed changes
// that alter what it shows: commits of this handle at once (on the next turn of the event
// loop), commits of other processes or handles on the same file within a short poll.
class ListenerHub : public QObject {
    Q_OBJECT

public:
    enum class ChangeType { Added, Modified, Removed };
    struct Change {
        ChangeType type;
        StoredDocument document;
        int oldIndex = -1;
        int newIndex = -1;
    };

    using DocumentCallback = std::function<void(const std::optional<StoredDocument> &)>;
    using QueryCallback = std::function<void(const std::vector<StoredDocument> &, const std::vector<Change> &)>;
    using ErrorCallback = std::function<void(const BackEndException &)>;

    explicit ListenerHub(LocalDocumentBackend &client);
    ~ListenerHub() override;

    int watchDocument(const ResourcePath &path, DocumentCallback onNext, ErrorCallback onError);
    int watchQuery(const QueryDefinition &query, QueryCallback onNext, ErrorCallback onError);
    void remove(int id);
    // Called after every commit of this handle.
    void notifyLocalCommit();

    // From now on the hub hears of commits only through deliver(): it neither polls nor reads
    // the change log itself, and its own handle's commits wait for the host's delivery too.
    void followSharedChanges();
    // Brings every listener up to date with `changes`. A listener the changes cannot concern
    // (not its document, its firm or its collection, nor anyone's access) costs nothing; the
    // others are decided from the changed documents where that is enough, by the access rules
    // as this handle's caller, asked once for all of them.
    void deliver(const SharedChanges &changes);
    // The change log's sequence number that the listeners' last results are known to include.
    qint64 sequence() const { return lastSequence_; }

    // The change list between two results of one query, with indexes as a reader applying the
    // changes in order sees them: removals first, then additions, then modifications.
    static std::vector<Change> diff(const QueryMatcher &matcher, const std::vector<StoredDocument> &before, const std::vector<StoredDocument> &after);
    // Brings `result` (the query's last result) up to date when only the documents at `moved`
    // changed, `now` being those of them that belong to the result now, and returns the change
    // list diff() would give. Only the changed documents are compared and copied; the others
    // are moved over.
    static std::vector<Change> applyMoved(const QueryMatcher &matcher, std::vector<StoredDocument> &result,
                                          const std::set<ResourcePath> &moved, std::vector<StoredDocument> now);

private:
    struct Entry {
        bool isQuery = false;
        ResourcePath path;
        QueryDefinition query;
        DocumentCallback onDocument;
        QueryCallback onQuery;
        ErrorCallback onError;
        bool delivered = false;
        std::optional<StoredDocument> lastDocument;
        std::vector<StoredDocument> lastResult;
    };

    // Gives the classified changes their indexes by applying them in order to `before`.
    static std::vector<Change> place(const QueryMatcher &matcher, const std::vector<StoredDocument> &before, std::vector<Change> removed,
                                     std::vector<Change> added, std::vector<Change> modified);

    int add(Entry entry);
    void deliverFirst(int id);
    void catchUp();
    // `shared`, when given, holds the changed documents as they stand now; `caller` is asked
    // once per delivery.
    void refresh(int id, const std::vector<ResourcePath> &changed, bool everything, const SharedChanges *shared = nullptr);
    void refreshEach(const std::vector<int> &ids, const std::vector<ResourcePath> &changed, bool everything, const SharedChanges *shared);
    std::optional<CallerIdentity> caller();
    void fail(int id, const BackEndException &error);
    void updatePolling();

    LocalDocumentBackend &client_;
    std::map<int, Entry> entries_;
    int nextId_ = 1;
    qint64 lastSequence_ = 0;
    bool catchUpQueued_ = false;
    bool followsShared_ = false;
    // The caller during one delivery: the identity behind it is asked once, not per listener.
    std::optional<std::optional<CallerIdentity>> deliveryCaller_;
    QTimer poll_;
};

} // namespace cloud
