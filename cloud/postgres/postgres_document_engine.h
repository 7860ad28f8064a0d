#pragma once

#include "cloud/documents/commit_mutations.h"
#include "cloud/documents/document_engine.h"
#include "cloud/documents/index_plan.h"
#include "cloud/documents/query_planner.h"
#include "cloud/postgres/postgres_connection.h"

#include <QHash>

#include <atomic>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <unordered_map>

struct pg_cancel;

namespace cloud {

class StoredCapture;

// The documents of korvaline-server on a PostgreSQL database that several server processes
// share. The same layout as the embedded engine: documents keyed by collection and id (fields in
// ValueCodec's binary form, plus a JSONB rendering for administrators), one B-tree of
// order-preserving index keys for the fields the IndexPlan names, the commit ledger, the trigger
// outbox and a change log, all written in the commit's own transaction.
//
// Commits run at READ COMMITTED and take a transaction-scoped advisory lock per document path
// (and per commit id) in one global order before reading anything: two commits on one document
// run one after the other, a document being created by one commit is seen by the next, and lock
// order rules out deadlocks between servers. The change log's numbers come from a one-row
// counter updated last in the commit; its row lock is held until COMMIT, so numbers are handed
// out in commit order and a listener reading "changes since N" never meets a gap that a slower
// commit fills later. A NOTIFY in the same transaction wakes the other servers.
//
// Trigger runs are leased: the server that commits one holds it while it runs it, and
// `pendingWork` hands out only entries no live server holds (a lease that ran out is taken
// over), so a run is started by one server and retried by another if that one dies.
class PostgresDocumentEngine final : public DocumentEngine {
public:
    // How long a claim on an outbox entry lasts; every later `pendingWork` of the holder renews it.
    static constexpr qint64 kLeaseMs = 60 * 1000;
    // The channel every commit notifies.
    static constexpr const char *kChannel = "korvaline_changes";
    // Attempts of a commit that lost a deadlock or a serialization check before it fails "aborted".
    static constexpr int kCommitAttempts = 8;

    // Connects, lays out or migrates the tables (refusing a newer layout with
    // "failed-precondition") and rebuilds the index rows when they follow another plan.
    // `holder` names this engine in outbox leases; by default every engine of one process shares
    // the process's name, so runs committed by one handle are renewed by another's sweep.
    explicit PostgresDocumentEngine(const QString &url, IndexPlan plan = IndexPlan::application(), QString holder = {});
    ~PostgresDocumentEngine() override;

    // The name this process holds outbox leases under.
    static QString processHolder();

    QString location() const override { return connection_.location(); }
    QString engineName() const override;
    void read(const std::function<void(Reader &)> &work) override;
    CommitResult commit(const std::vector<Mutation> &mutations, const QString &caller, const CommitGuard &guard,
                        const QString &commitId = {}) override;
    // One transaction for the group: one flush for all, and the group's reads and writes in a few
    // round trips whatever its size.
    std::vector<CommitOutcome> commitGroup(const std::vector<CommitRequest> &requests) override;
    bool settleCommit(const QString &account, const QString &commitId) override;
    std::vector<OutboxEntry> pendingWork() override;
    void finishWork(const std::vector<qint64> &ids) override;
    void postponeWork(qint64 id) override;
    qint64 workLeaseMs() const override { return kLeaseMs; }
    qint64 latestSequence() override;
    ChangeSet changesSince(qint64 sequence) override;
    bool hasExternalChanges() override;
    int changeNotificationSocket() override;

    void setReadBudget(qint64 milliseconds) override;
    void interrupt() override;
    void importDocuments(const std::vector<StoredDocument> &batch) override;

private:
    class PgReader;
    class PgCommitView;
    friend class PgReader;
    friend class PgCommitView;
    // The shared reader calls the engine's own loading and querying.
    template <class> friend class EngineReader;

    void openSchema();
    void rebuildIndex();
    // Starts listening on the change channel on a connection of its own, once.
    void ensureListening();
    void checkInterrupted() const;
    // Keeps interrupt() aimed at the server process of the current connection.
    void refreshCancel();

    const IndexPlan::Collection *planOf(const ResourcePath &collection) const;
    qint64 collectionId(const QString &collectionPath, bool create);

    std::optional<StoredDocument> loadDocument(const ResourcePath &path);
    // loadDocument as the readers' gets (the access rules' look-ups above all) ask it: inside a
    // read transaction of read()'s own whose stamp was asked for, kept while the stamp stays.
    std::optional<StoredDocument> loadDocumentKept(const ResourcePath &path);
    // The snapshot's stamp inside read()'s own transaction (see kept_), taken when first asked;
    // none elsewhere.
    std::optional<QByteArray> readStamp();
    // The documents `mutations` name, as they are now (none where a path holds none).
    std::map<ResourcePath, std::optional<StoredDocument>> loadDocuments(const std::vector<Mutation> &mutations);
    std::vector<StoredDocument> runQuery(const QueryMatcher &matcher, const ListRestriction &restriction);
    // The statement of a query's walk: the documents of its candidates, and on a walked page each
    // row's sort key last, in the walk's order.
    static QString scanStatement(const ScanPlan &scan, const QueryDefinition &definition, const QString &collParam, SqlParams &params);
    // Every other selective condition the index rows answer, and the restriction's hints.
    static QString narrowScan(const ScanPlan &scan, const QueryDefinition &definition, const ListRestriction &restriction,
                              const std::function<bool(const FieldPath &)> &hasRows, const QString &collParam, SqlParams &params);
    // Runs the walk (window by window on a page) and confirms the candidates.
    // `narrowed`: the statement also asks other index rows (narrowScan added conditions).
    std::vector<StoredDocument> readScan(const QString &sql, const ScanPlan &scan, const QueryMatcher &matcher, const ListRestriction &restriction,
                                         const SqlParams &params, bool narrowed);
    std::vector<ResourcePath> descendantPaths(const ResourcePath &document);
    // Whether a filter matches few enough index rows to drive a page.
    bool drivesLimitedQuery(qint64 coll, const QueryDefinition::Filter &filter);

    // Fills `result`, which must outlive the call: the outbox entries' numbers are written into it
    // when the commit's statements have gone out (with its COMMIT, or inside a group with the
    // statement that follows).
    void commitOnce(const std::vector<Mutation> &mutations, const QString &caller, const CommitGuard &guard, const QString &commitId, bool &final,
                    CommitResult &result);
    // The commit inside a transaction that holds its locks: its id's outcome as recorded, the
    // documents it names read through `load` (only if it is to be applied), checked, guarded and
    // its writes deferred. The paths it wrote beside what each now is; none when the id had been
    // applied already. `final` says the failure thrown is the commit's own answer.
    struct Applied {
        std::vector<ResourcePath> written;
        CommitMutations::State state;
    };
    std::optional<Applied> applyCommit(const std::vector<Mutation> &mutations, const QString &caller, const CommitGuard &guard,
                                       const QString &commitId, const std::optional<bool> &recorded,
                                       const std::function<CommitMutations::State()> &load, bool &final, CommitResult &result);
    // The group's commits decided in one transaction, each from what the group read at its start
    // (or, for a document a commit before it wrote, read again): nothing when the database failed
    // a statement, and the group is to be committed again one commit at a time.
    std::optional<std::vector<CommitOutcome>> commitTogether(const std::vector<CommitRequest> &requests);
    // Each commit in a savepoint of its own, retried alone where the database asks for it.
    std::vector<CommitOutcome> commitOneByOne(const std::vector<CommitRequest> &requests);
    // Asks, with the next statement, the recorded outcome of every commit id in `requests`; the
    // answer fills `recorded` (by account and id) when that statement has run.
    void commitOutcomes(const std::vector<CommitRequest> &requests, std::map<std::pair<QString, QString>, bool> &recorded);
    // Records the trigger runs a commit's guard enqueued, claimed by this server.
    void writeOutbox(std::vector<OutboxEntry> &outbox);
    // Numbers the written paths in the change log and wakes the other servers, last in a commit.
    void logChanges(const std::vector<ResourcePath> &changed);
    // Takes the advisory locks of `keys` in the one order every server uses.
    void lockKeys(const std::vector<QString> &keys);
    // Sent first in a transaction that writes: its statements are planned once for any value.
    void planOnceByKey();
    std::optional<bool> commitOutcome(const QString &account, const QString &commitId);
    void recordCommit(const QString &account, const QString &commitId, bool committed);
    // Deletes the commit log's old records now and then, counting `records` more written.
    void pruneCommitLog(qint64 records, qint64 nowMs);
    // Gathers a document's write into staged_; a document staged already sends the staged ones
    // first.
    void writeDocument(const ResourcePath &path, const std::optional<StoredDocument> &before, const std::optional<StoredDocument> &after);
    // The staged documents and their index rows, sent (deferred) as a few statements over arrays.
    void sendStagedDocuments();
    // Everything staged, last the change log with the counter's row: what ends a commit or a group.
    void sendStaged();
    // Sends the staged documents before a read that may look at one of them: inside the
    // transaction, the database must answer as if each write had gone out on its own.
    void sendStagedBefore(const ResourcePath &path);
    void sendStagedBeforeAny();

    // A transaction's writes, gathered while its commits are decided: each kind of row goes out
    // in one statement over arrays for every document of a commit or a group. PostgreSQL's work
    // per statement, not per row, was what bounded a group of commits.
    struct Staged {
        // One array per column; `coll` and `doc` name the document of each row.
        struct IndexRows {
            std::vector<QString> coll, doc, field, kind;
            std::vector<std::optional<QByteArray>> key;
        };
        struct Document {
            QString coll;
            QString doc;
            QByteArray fields;
            QString json;
            qint64 createTime = 0;
            qint64 updateTime = 0;
            QString createdBy;
        };
        // Staged and not sent yet: a read of one of them, or a second write, sends them first.
        std::set<ResourcePath> documents;
        IndexRows gone;
        // The new rows of the changed documents and of the created ones, written with them.
        IndexRows addedToUpdated;
        IndexRows addedToCreated;
        std::vector<Document> created;
        std::vector<Document> updated;
        std::vector<std::pair<QString, QString>> deleted;
        // Numbered when the insert answers; each entry lives in a commit's result, which outlives
        // the transaction.
        std::vector<OutboxEntry *> outbox;
        std::vector<std::pair<QString, QString>> records;
        std::vector<QString> changedPaths, changedColls, changedIds;
    };

    PostgresConnection connection_;
    QString url_;
    IndexPlan plan_;
    QString holder_;
    std::unique_ptr<PostgresConnection> listener_;
    // What interrupt() cancels with, made anew when the connection was made anew; guarded
    // because interrupt() comes from other threads.
    std::mutex cancelMutex_;
    pg_cancel *cancel_ = nullptr;
    int cancelBackend_ = 0;
    std::unordered_map<QString, qint64> collectionIds_;
    IndexedFields indexed_;
    bool inTransaction_ = false;
    Staged staged_;
    // The documents the readers' gets found, kept for the next reads while their snapshots'
    // stamps are equal: no commit anywhere on the database came between.
    QHash<ResourcePath, std::optional<StoredDocument>> kept_;
    std::optional<QByteArray> keptStamp_;
    bool ownRead_ = false;
    // Whether the open transaction's statements are planned once where that costs no more (a
    // commit's, see planOnceByKey) rather than for each execution (a read's, the session's own).
    bool plansKept_ = false;
    bool stampTaken_ = false;
    qint64 readBudgetMs_ = 0;
    std::atomic<bool> interrupted_{false};
    qint64 lastCommitMicros_ = 0;
    qint64 recordsWritten_ = 0;
    qint64 changesLogged_ = 0;
    // Sent with this engine's notifications, so its own commits are not news to it.
    QString token_;
    // Set while a read for the wire runs (PgReader::queryStored, getStored).
    StoredCapture *capture_ = nullptr;
};

} // namespace cloud
