#pragma once

#include "cloud/back_end_exception.h"
#include "cloud/documents/query_definition.h"
#include "cloud/documents/stored_document.h"

#include <QObject>
#include <QTimer>

#include <functional>
#include <map>
#include <optional>
#include <set>
#include <vector>

namespace cloud {

class LocalDocumentBackend;
class QueryMatcher;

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
    void refresh(int id, const std::vector<ResourcePath> &changed, bool everything);
    void fail(int id, const BackEndException &error);
    void updatePolling();

    LocalDocumentBackend &client_;
    std::map<int, Entry> entries_;
    int nextId_ = 1;
    qint64 lastSequence_ = 0;
    bool catchUpQueued_ = false;
    QTimer poll_;
};

} // namespace cloud
