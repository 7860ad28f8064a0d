#pragma once

#include "cloud/back_end_exception.h"
#include "cloud/documents/document_constants.h"
#include "cloud/documents/list_restriction.h"
#include "cloud/documents/mutation.h"
#include "cloud/documents/query_matcher.h"
#include "cloud/documents/query_definition.h"
#include "cloud/documents/stored_document.h"
#include "cloud/documents/value_codec.h"

#include <QString>

#include <exception>
#include <functional>
#include <optional>
#include <utility>
#include <vector>

namespace cloud {

// The one seam between the document API and a storage engine (SQLite now; a server engine
// later). Everything above it — references, snapshots, listeners, access rules — is shared.
// All calls come from the thread that opened the engine.
class DocumentEngine {
public:
    // A consistent view of the store for the duration of one call of `read` or `commit`.
    class Reader {
    public:
        virtual ~Reader() = default;
        virtual std::optional<StoredDocument> get(const ResourcePath &path) = 0;
        // The exact result of the query in the query's order. `restriction.predicate`, when set, is
        // one more condition a document must meet before order and limit apply; its index hint may
        // narrow the candidates but never changes the result.
        virtual std::vector<StoredDocument> query(const QueryMatcher &matcher, const ListRestriction &restriction) = 0;
        // The paths of every document nested under `document` at any depth, not the document
        // itself, in path order.
        virtual std::vector<ResourcePath> descendants(const ResourcePath &document) = 0;
        // A result as the wire carries it: storedFields[i] is the codec bytes documents[i]'s
        // fields are stored as.
        struct StoredPage {
            std::vector<StoredDocument> documents;
            std::vector<QByteArray> storedFields;
        };
        // The same as query(), each document beside its stored bytes. An engine that has the
        // bytes at hand may give each document only the fields the query's filters and order look
        // at, and all of them whenever `restriction.predicate` judges the documents.
        virtual StoredPage queryStored(const QueryMatcher &matcher, const ListRestriction &restriction)
        {
            StoredPage page;
            page.documents = query(matcher, restriction);
            for (const StoredDocument &doc : page.documents)
                page.storedFields.push_back(ValueCodec::encodeFields(doc.fields));
            return page;
        }
        // How many documents the query gives without its limit: the size of query() once the
        // limit is taken away. An engine that can count from its index rows does so without
        // reading the documents.
        virtual qint64 count(const QueryMatcher &matcher, const ListRestriction &restriction)
        {
            QueryDefinition whole = matcher.definition();
            whole.limit.reset();
            return qint64(query(QueryMatcher(whole), restriction).size());
        }
        // The same as get(), the document beside its stored bytes.
        virtual std::optional<std::pair<StoredDocument, QByteArray>> getStored(const ResourcePath &path)
        {
            std::optional<StoredDocument> doc = get(path);
            if (!doc)
                return std::nullopt;
            QByteArray stored = ValueCodec::encodeFields(doc->fields);
            return std::make_pair(std::move(*doc), std::move(stored));
        }
        // A stamp of this read's snapshot that moves with every commit to the store's database
        // (the accounts' tables included), by any handle or process: whoever kept what it read
        // under an equal stamp may answer from that. Asking also lets the reader keep what its
        // gets find for the next reads under the same stamp. None where the engine tells none
        // (a store that counts its changes otherwise, a read nested in a commit).
        virtual std::optional<QByteArray> snapshotStamp() { return std::nullopt; }
    };

    // One write of a commit as the commit guard sees it: the document before and after.
    struct PendingWrite {
        ResourcePath path;
        std::optional<StoredDocument> before;
        std::optional<StoredDocument> after;
    };

    // One run of a trigger that a commit started, kept in the store's outbox from the commit's
    // own transaction until the run has finished, so a crash between the two loses none.
    struct OutboxEntry {
        qint64 id = 0; // the store's number for it, once recorded
        QString trigger;
        ResourcePath path;
        std::optional<MapValue> before;
        // Empty when the commit removed the document (`deleted`); stored then as an empty blob,
        // which the encoded fields of a document (a format byte first) never are.
        MapValue after;
        bool deleted = false;
        QString createdBy;
        QString writtenBy;
        // Runs that failed so far.
        int attempts = 0;
    };

    // What the commit guard (the access rules) may look at while the commit is held open.
    class CommitView {
    public:
        virtual ~CommitView() = default;
        virtual const std::vector<PendingWrite> &writes() const = 0;
        // The store as it was before the commit.
        virtual Reader &before() = 0;
        // A document as it will be once the whole commit is applied.
        virtual std::optional<StoredDocument> after(const ResourcePath &path) = 0;
        // Records a trigger run in the outbox, in the commit's transaction.
        virtual void enqueue(OutboxEntry entry) = 0;
    };

    struct CommitResult {
        // False when the commit id was already recorded as committed: nothing was applied again.
        bool applied = true;
        // What the guard enqueued, with the store's numbers.
        std::vector<OutboxEntry> outbox;
    };

    // Throws to refuse the commit; nothing is written then.
    using CommitGuard = std::function<void(CommitView &)>;

    // Paths written since a sequence number. When the engine no longer remembers every change
    // since then, `complete` is false and every listener must look again.
    struct ChangeSet {
        qint64 latest = 0;
        bool complete = true;
        std::vector<ResourcePath> paths;
        // When the engine read the changed documents with the log (as of `latest`): documents[i]
        // is paths[i] then, none when it was deleted. Empty when it did not.
        std::vector<std::optional<StoredDocument>> documents;
    };

    virtual ~DocumentEngine() = default;

    // Where the data lives, for messages ("the document store /x/y.db ...").
    virtual QString location() const = 0;
    // The engine's name as StorageFactory knows it, so another handle on the same store is made
    // by the same engine.
    virtual QString engineName() const = 0;
    virtual void read(const std::function<void(Reader &)> &work) = 0;
    // Applies all mutations or none. `caller` is recorded as the creator of new documents.
    // Fails "aborted" when a Verify mutation finds a changed document, "not-found" for an update
    // of a missing document, and with whatever the guard throws.
    //
    // With a `commitId` (a client's own name for the commit, kept per `caller`) the store records
    // the id in the same transaction as the writes: the same id again returns without applying
    // anything (applied == false), and an id already settled as not committed fails
    // "failed-precondition".
    virtual CommitResult commit(const std::vector<Mutation> &mutations, const QString &caller, const CommitGuard &guard,
                                const QString &commitId = {}) = 0;
    // One commit of a group: what `commit` takes.
    struct CommitRequest {
        std::vector<Mutation> mutations;
        QString caller;
        CommitGuard guard;
        QString commitId;
    };
    // How one commit of a group ended: its result, or the failure `commit` would have thrown.
    struct CommitOutcome {
        CommitResult result;
        std::exception_ptr failure;
    };
    // Applies the commits in the order given, each as `commit` would (a refused one fails alone
    // and writes nothing, a later one sees what an earlier one wrote, an id twice lands once),
    // and answers each once all of them are durable. An engine that can make them durable
    // together does, with one flush; a failure of that flush fails every commit of the group.
    virtual std::vector<CommitOutcome> commitGroup(const std::vector<CommitRequest> &requests)
    {
        std::vector<CommitOutcome> outcomes(requests.size());
        for (size_t i = 0; i < requests.size(); ++i) {
            try {
                outcomes[i].result = commit(requests[i].mutations, requests[i].caller, requests[i].guard, requests[i].commitId);
            } catch (...) {
                outcomes[i].failure = std::current_exception();
            }
        }
        return outcomes;
    }
    // Whether `account`'s commit `commitId` landed. An id never seen is recorded as not committed
    // there and then, so the commit cannot land later and the answer stays true.
    virtual bool settleCommit(const QString &account, const QString &commitId) = 0;
    // For a writer that flushes one group's log to disk while it applies the next. Once this
    // returned true, a COMMIT of this handle (commitGroup, settleCommit) returns before its log is
    // on disk, and is durable only once a flushLog() called after it returned has returned;
    // other handles may read it before that. False (the default): every COMMIT is durable by
    // itself, as before.
    virtual bool deferLogFlush() { return false; }
    // Makes every COMMIT of this handle that returned before the call durable, or throws
    // BackEndException. Unlike every other call it may run on another thread beside them.
    virtual void flushLog() {}

    // The outbox: every recorded trigger run that has not finished, oldest first.
    virtual std::vector<OutboxEntry> pendingWork() = 0;
    // The runs finished; their entries go, together (a burst's runs finish by the hundred).
    virtual void finishWork(const std::vector<qint64> &ids) = 0;
    // The run failed once more.
    virtual void postponeWork(qint64 id) = 0;
    // How long a claim that `pendingWork` makes on an entry lasts before another server on the
    // same store may take the entry over; 0 when every caller gets every entry (one host per
    // store). A host of a leasing store looks at the outbox again well within the lease: that
    // renews its own claims and takes over those of a server that died.
    virtual qint64 workLeaseMs() const { return 0; }
    virtual qint64 latestSequence() = 0;
    virtual ChangeSet changesSince(qint64 sequence) = 0;
    // Whether another connection (another process, or another handle of this one) has committed
    // since the last call. Cheap; called on a short timer while listeners exist.
    virtual bool hasExternalChanges() = 0;
    // A descriptor that becomes readable when another process may have committed, so a server
    // can look at once instead of polling hasExternalChanges; -1 when the engine has none.
    virtual int changeNotificationSocket() { return -1; }

    // How long one read (a get, a query, a listener's look) may work before it fails with
    // "deadline-exceeded" and lets go of the store; 0 sets no limit. The server sets it so that
    // one heavy query cannot hold a client's turn.
    virtual void setReadBudget(qint64 milliseconds) = 0;
    // Ends the read running now (from any thread) and every later one with "deadline-exceeded":
    // the server is stopping.
    virtual void interrupt() = 0;
    // Lets go of what the handle keeps only to be quicker next time (its page cache), for a
    // server that went quiet after a burst. On the handle's own thread, like every other call.
    virtual void releaseMemory() {}

    // Moving a firm's store from another engine: writes `batch` as new documents exactly as
    // given (fields, times, creator), all or none, in one transaction. Each is logged as a change
    // like any write; no guard or trigger sees it. Fails "already-exists" when a path is taken.
    // An engine that cannot take a copy fails "failed-precondition".
    virtual void importDocuments(const std::vector<StoredDocument> &batch)
    {
        (void)batch;
        throw BackEndException(documents::kPlugin, codes::kFailedPrecondition,
                                QStringLiteral("The storage engine %1 cannot take a copy of another store.").arg(engineName()));
    }
};

} // namespace cloud
