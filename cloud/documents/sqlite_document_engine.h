#pragma once

#include "cloud/cloud_export.h"
#include "cloud/documents/commit_mutations.h"
#include "cloud/documents/document_engine.h"
#include "cloud/documents/index_plan.h"
#include "cloud/documents/index_rows.h"
#include "cloud/documents/query_planner.h"
#include "cloud/documents/stored_capture.h"
#include "cloud/store_file.h"

#include <QHash>

#include <atomic>
#include <memory>
#include <set>
#include <tuple>
#include <string>
#include <unordered_map>
#include <variant>

struct sqlite3;
struct sqlite3_stmt;

namespace cloud {

// The embedded engine: one SQLite database file in WAL mode with full synchronisation, so a
// commit is on disk before it reports success and several processes can share the file.
//
// Documents are rows keyed by collection and id, their fields in the compact binary form of
// ValueCodec. The fields the IndexPlan names for the collection (every field, nested map fields
// and array elements too, where it names none) also get index rows holding an order-preserving
// key (IndexKeyEncoder), in one B-tree ordered by collection, field and key; the plan's pairs get
// one row of both keys. A document's own rows are packed into one doc_keys row, so a write finds
// what to remove and a sort finds a document's key without a second B-tree over every row.
// Queries walk the index for candidates and QueryMatcher confirms each one; a query on a field
// without rows reads the collection's documents. A change log with a sequence number tells
// listeners, in this process and in others, which documents moved.
class KORVALINE_CLOUD_EXPORT SqliteDocumentEngine final : public DocumentEngine {
public:
    // One row of field_index for a document (the field in UTF-8 there).
    using IndexRow = cloud::IndexRow;
    // Every index row a document with these fields has in a collection with this plan entry
    // (nullptr: every field); bulk loaders write the same rows.
    static std::vector<IndexRow> indexRows(const MapValue &fields, const IndexPlan::Collection *plan = nullptr) { return indexRowsOf(fields, plan); }
    // The document's doc_keys row for those fields: its index rows, packed, in key order.
    static QByteArray packIndexRows(const MapValue &fields, const IndexPlan::Collection *plan = nullptr);
    // The document's row of the substring index (doc_text); bulk loaders write the same rows.
    static std::optional<QString> textBody(const MapValue &fields, const IndexPlan::Collection *plan) { return textIndexBody(fields, plan); }
    static constexpr qint64 kCommitRecordKeepMs = CommitMutations::kRecordKeepMs;
    static constexpr const char *kPlanKey = kIndexPlanKey;

    // Opens or creates the store. A file that cannot be used fails with StoreFileException,
    // naming the file and the reason. A store whose index rows follow another plan (or an older
    // layout) gets them rebuilt to `plan` before the constructor returns.
    explicit SqliteDocumentEngine(const QString &file, const StoreFile::Options &options = {},
                                  IndexPlan plan = IndexPlan::application());
    ~SqliteDocumentEngine() override;

    QString location() const override { return file_; }
    QString engineName() const override { return QStringLiteral("sqlite"); }
    void read(const std::function<void(Reader &)> &work) override;
    CommitResult commit(const std::vector<Mutation> &mutations, const QString &caller, const CommitGuard &guard,
                        const QString &commitId = {}) override;
    // One transaction for the whole group, each commit in a savepoint of its own, one COMMIT.
    std::vector<CommitOutcome> commitGroup(const std::vector<CommitRequest> &requests) override;
    bool settleCommit(const QString &account, const QString &commitId) override;
    // The log stays the write-ahead log; only its flush moves to flushLog(), an fdatasync of the
    // log file on a descriptor of its own.
    bool deferLogFlush() override;
    void flushLog() override;
    std::vector<OutboxEntry> pendingWork() override;
    void finishWork(const std::vector<qint64> &ids) override;
    void postponeWork(qint64 id) override;
    qint64 latestSequence() override;
    ChangeSet changesSince(qint64 sequence) override;
    bool hasExternalChanges() override;

    void setReadBudget(qint64 milliseconds) override;
    void interrupt() override;
    void releaseMemory() override;

private:
    class Statement;
    class SqlReader;
    class SqlCommitView;
    friend class Statement;
    friend class SqlReader;
    friend class SqlCommitView;
    // The shared reader calls the engine's own loading and querying.
    template <class> friend class EngineReader;

    sqlite3_stmt *prepare(const std::string &sql);
    void exec(const char *sql);
    [[noreturn]] void fail(int rc, const QString &what) const;
    // Tells the store's failure log how a commit ended: written, or failed for the cause of the
    // SQLite failure it met (lastFailure_).
    void reportCommit(bool failed);
    static int progress(void *engine);
    bool pastReadDeadline() const;
    void checkReadDeadline() const;
    void openSchema(bool mappedReads);
    // Writes every document's index rows and doc_keys row anew, to plan_.
    void rebuildIndex();
    // The plan entry of a collection (nullptr: every field has rows).
    const IndexPlan::Collection *planOf(qint64 coll, const ResourcePath &collection);
    // What the planner asks of this store about a collection.
    ScanQuestions scanQuestions(qint64 coll, const IndexPlan::Collection *plan, const ResourcePath &collection);

    // An index row as field_index and doc_keys hold it (the field in UTF-8).
    struct PackedRow {
        QByteArray field;
        int kind = 0;
        QByteArray key;
        friend bool operator<(const PackedRow &a, const PackedRow &b) { return std::tie(a.field, a.kind, a.key) < std::tie(b.field, b.kind, b.key); }
        friend bool operator==(const PackedRow &a, const PackedRow &b) { return a.field == b.field && a.kind == b.kind && a.key == b.key; }
    };
    static std::vector<PackedRow> packedRows(const MapValue &fields, const IndexPlan::Collection *plan);
    // Sorts and deduplicates `rows`, then packs them.
    static QByteArray packRows(std::vector<PackedRow> &rows);
    std::vector<PackedRow> unpackRows(const char *data, qsizetype size) const;
    qint64 dataVersion();

    std::optional<StoredDocument> loadDocument(const ResourcePath &path);
    // loadDocument as the readers' gets (the access rules' look-ups above all) ask it: inside a
    // read transaction of read()'s own, kept while nothing changed the file.
    std::optional<StoredDocument> loadDocumentKept(const ResourcePath &path);
    // The snapshot's stamp inside read()'s own transaction (see kept_), none elsewhere.
    using ReadStamp = std::pair<qint64, qint64>;
    std::optional<ReadStamp> readStamp();
    // `onlyWanted`: only the fields the captured query looks at (see StoredCapture).
    std::optional<StoredDocument> loadDocument(const ResourcePath &collection, qint64 rowId, bool onlyWanted = false);
    // The document of a row whose columns from `first` on are doc_id, fields, create_time,
    // update_time, version and created_by.
    StoredDocument documentAt(const Statement &st, int first, const ResourcePath &collection, bool onlyWanted);
    // A document's fields from its stored bytes, which are kept aside while a capture runs.
    MapValue readFields(const ResourcePath &path, const char *data, int size, bool onlyWanted);
    qint64 collectionSize(qint64 coll);
    // Whether an equality-like filter matches few enough index rows to drive a page of `limit`.
    bool drivesLimitedQuery(qint64 coll, const QueryDefinition::Filter &filter, qint64 limit);
    // A query's "text-contains" filter on the collection's text field, as the substring index
    // answers it.
    struct TextSearch {
        int filter = -1; // none when the query has no such filter
        QStringList needles;
        // The FTS5 query of the needles, each a phrase.
        QString match;
        // Every needle is long enough for the trigrams.
        bool trigrams = false;
        // The index's rows decide alone (no needle could match across two strings).
        bool exact = false;
    };
    static TextSearch textSearch(const QueryDefinition &definition, const IndexPlan::Collection *plan);
    static void textCondition(const TextSearch &text, const QString &docExpr, QString &sql, SqlParams &params);
    // Whether the needles are in few enough rows to drive a page of `limit`.
    bool textIsSelective(qint64 coll, const TextSearch &text, qint64 limit);
    std::vector<StoredDocument> runQuery(const QueryMatcher &matcher, const ListRestriction &restriction);
    // The statement of a query's walk, as runQuery builds it step by step.
    struct ScanStatement {
        QString columns;
        // In the order SQLite must walk them (CROSS JOIN keeps it).
        QStringList tables;
        QString where;
        QString collParam;
        // The sort key of a row, and the document every condition is about.
        QString keyExpr;
        QString docExpr;
        // What every bound on the sort key starts with: the filter's key when a pair's rows walk.
        QByteArray sortPrefix;
        // The document row comes last where it is not the driving table, so only candidates that
        // pass every index condition are read.
        bool documentLast = false;
        // Rows carry only a document's number and sort key; the few that reach the page are read
        // one by one, in windows.
        bool lazy = false;
    };
    // Where the walk's rows come from: the driving rows, the bounds on the sort key.
    static ScanStatement scanSource(const ScanPlan &scan, const QueryDefinition &definition, const TextSearch &text, qint64 coll, SqlParams &params);
    // Every other condition the index rows can test before a candidate's document is read.
    static void narrowScan(ScanStatement &statement, const ScanPlan &scan, const QueryDefinition &definition, const TextSearch &text,
                           const std::function<bool(const FieldPath &)> &hasRows, SqlParams &params);
    // Runs the walk (window by window when lazy) and confirms the candidates.
    std::vector<StoredDocument> readScan(const ScanStatement &statement, const ScanPlan &scan, const QueryMatcher &matcher,
                                         const ListRestriction &restriction, SqlParams &params);
    // The size of the query's result without its limit: from the index rows when they decide
    // every condition (countFromIndex), else from the documents.
    qint64 countQuery(const QueryMatcher &matcher, const ListRestriction &restriction);
    std::optional<qint64> countFromIndex(qint64 coll, const IndexPlan::Collection *plan, const QueryMatcher &matcher, const ListRestriction &restriction);
    std::vector<ResourcePath> descendantPaths(const ResourcePath &document);
    qint64 collectionId(const QString &collectionPath, bool create);
    // The recorded outcome of a commit id: none when never seen, else whether it committed.
    std::optional<bool> commitOutcome(const QString &account, const QString &commitId);
    void recordCommit(const QString &account, const QString &commitId, bool committed);
    void writeDocument(const ResourcePath &path, const std::optional<StoredDocument> &before, const std::optional<StoredDocument> &after);
    // One commit's reads, guard and writes inside the open write transaction; throws to refuse
    // (the caller rolls back what it wrote).
    CommitResult applyCommit(const CommitRequest &request);
    // Records the trigger runs a commit's guard enqueued, numbering them.
    void writeOutbox(std::vector<OutboxEntry> &outbox);
    // After a rollback: collections created inside it are gone again, and so are the sizes
    // counted along.
    void forgetRolledBackCollections();
    // Ends the open write transaction without a trace of it.
    void rollBackWrite();

    QString file_;
    IndexPlan plan_;
    std::unordered_map<qint64, const IndexPlan::Collection *> collectionPlans_;
    IndexedFields indexed_;
    std::unique_ptr<StoreFile> store_;
    sqlite3 *db_ = nullptr;
    std::unordered_map<std::string, sqlite3_stmt *> statements_;
    std::unordered_map<std::string, qint64> collectionIds_;

    // Index rows counted for a filter, remembered so a page's plan does not count on every query.
    struct Selectivity {
        qint64 rows = 0;
        qint64 cap = 0; // counting stopped here; rows == cap means "at least"
        qint64 writesThen = 0;
    };
    std::unordered_map<std::string, Selectivity> selectivity_;
    // Documents written through this connection per collection, to age remembered counts.
    std::unordered_map<qint64, qint64> collectionWrites_;
    // Documents per collection, counted once and kept up to date by this connection's writes.
    std::unordered_map<qint64, qint64> collectionSizes_;
    qint64 lastDataVersion_ = -1;
    qint64 lastCommitMicros_ = 0;
    bool inTransaction_ = false;
    // The documents read()'s gets found, kept for the next reads while the file is as it was:
    // SQLite's data version (moved by every other connection's commit) and this connection's own
    // changes, compared once per read transaction.
    QHash<ResourcePath, std::optional<StoredDocument>> kept_;
    std::optional<ReadStamp> keptStamp_;
    bool ownRead_ = false;
    bool keptChecked_ = false;
    // Set while the reader's queryStored or getStored runs: the stored bytes of every document
    // read, by path, and the query whose documents need only the fields its filters and order
    // look at.
    StoredCapture *capture_ = nullptr;
    // The last SQLite failure that fail() turned into an exception, with the system's error
    // code of that moment (the rollback after it changes the connection's).
    mutable int lastFailure_ = 0;
    mutable int lastSystemError_ = 0;
    qint64 readBudgetMs_ = 0;
    qint64 readDeadlineMs_ = 0; // BackendClock time the running read must end by; 0: none
    std::atomic<bool> interrupted_{false};
    // Commit records written through this connection, to prune old ones now and then.
    qint64 recordsWritten_ = 0;
    // The log file, for flushLog() (-1 until its first call), and which file it is: an open
    // descriptor keeps naming the file it opened, so only the path is looked at again.
    int logDescriptor_ = -1;
    std::optional<FileId> logId_;
};

} // namespace cloud
