#pragma once

#include "cloud/cloud_export.h"
#include "cloud/documents/document_engine.h"
#include "cloud/documents/document_store.h"
#include "cloud/documents/resource_path.h"
#include "cloud/documents/value.h"

#include <QCoroTask>
#include <QMutex>
#include <QObject>
#include <QString>
#include <QStringList>

#include <exception>
#include <functional>
#include <list>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <unordered_map>
#include <vector>

namespace cloud {

class SecretBox;

class LocalDocumentBackend;

// One committed write of a watched document, as a trigger sees it.
struct TriggerEvent {
    // The document's full path ("companies/c1/announcements/a1").
    QString path;
    // The pattern's wildcards by name: "companyId" -> "c1", "id" -> "a1".
    std::map<QString, QString> params;
    // The fields before the commit; none when the commit created the document.
    std::optional<MapValue> before;
    // The fields after the commit; empty when the commit removed the document (`deleted`; only
    // triggers registered with deletions see those).
    MapValue after;
    // The account whose write created the document (empty when the back end created it), and
    // the account whose commit this is (empty for the back end's own writes). Both come from
    // the sign-in, never from the document's fields.
    QString createdBy;
    QString writtenBy;
    // The store with the back end's own privileges: no access rule applies to it.
    DocumentStore store;
    // The commit removed the document: `before` holds what it was, `after` nothing. A removal
    // starts the triggers that watch the document as every other write does.
    bool deleted = false;
    // Seals and opens the secrets the back end keeps in documents (an SMTP password): the
    // deployment's box, as the host gave it to the registry.
    std::shared_ptr<SecretBox> secrets;
};

// The back end's triggers: work that runs after a commit that creates, changes or removes a
// document of a watched collection (completing a pending announcement, writing inbox entries).
//
// At least once: the commit records each run it starts in the store's outbox, in the commit's
// own transaction, and the entry goes only when the run has finished. A failed run is retried
// after a back-off that doubles up to a bound, a few times per start of the process; what is
// still unfinished then (or was cut short by a crash) runs when the host sweeps the outbox at its
// next start. So every trigger may run more than once for one write and must be idempotent: it
// leaves a document it has finished in a state it ignores, and names what it creates
// deterministically.
//
// Runs of one trigger for one document that wait together are one run: it sees the document's
// state before the first of them and after the last, and finishes every outbox entry it stands
// for. A burst of writes of one document costs one run, and every trigger is idempotent anyway.
//
// A trigger runs where the back end runs, on the thread of the store that committed, on a later
// turn of its event loop: never inside the writer's commit. Its writes go through the privileged
// store and start triggers of their own. A failing run is logged; the commit that started it
// stands.
class KORVALINE_CLOUD_EXPORT TriggerRegistry : public QObject {
    Q_OBJECT

public:
    using Handler = std::function<QCoro::Task<void>(TriggerEvent event)>;
    // A trigger whose runs waiting together on one store are handed over at once (up to
    // kMaxBatch of them, in outbox order, each document's folded as ever): one run of the
    // handler stands for all of them, and a failure retries each of them.
    using BatchHandler = std::function<QCoro::Task<void>(std::vector<TriggerEvent> events)>;
    static constexpr int kMaxBatch = 500;
    // Work a feature does on a store once per start of the host, beside the sweep: what its
    // triggers keep, rebuilt where it is missing or was computed by an earlier version. Given the
    // privileged store; its writes start triggers as every trigger's do.
    using StartTask = std::function<QCoro::Task<void>(DocumentStore store)>;

    // The first retry of a failed run waits this long, each later one twice the one before, up
    // to kRetryMaxMs; after kAttemptsPerStart failures the run waits for the next start.
    static constexpr qint64 kRetryFirstMs = 1000;
    static constexpr qint64 kRetryMaxMs = 5 * 60 * 1000;
    static constexpr int kAttemptsPerStart = 8;

    // `pattern` names a collection group with wildcards in braces, alternating collection and
    // document segments: "companies/{companyId}/announcements/{id}". A later registration of the
    // same name replaces the earlier one. Outbox entries of the name left from an earlier run of
    // the process are swept again, so registering after the sweep loses none.
    // With `deletions` the trigger also runs after a commit that deletes a watched document.
    void registerTrigger(const QString &name, const QString &pattern, Handler handler, bool deletions = false);
    // The same for a trigger whose work for many writes costs about what it costs for one (one
    // transaction on a document every write marks): a burst of writes is a few runs, not one a
    // write.
    void registerBatchTrigger(const QString &name, const QString &pattern, BatchHandler handler, bool deletions = false);
    void unregisterTrigger(const QString &name);
    // Runs `task` on every store this registry sweeps, once per store and process, on a later
    // turn of the event loop; registered after a sweep, it runs on the stores swept already. A
    // failure is logged and waits for the next start. Counted by pendingCount and waitForIdle.
    void registerStartTask(const QString &name, StartTask task);
    QStringList names() const;
    // The deployment's box of the firms' secrets, handed to every run. Set by the host before
    // the first sweep.
    void setSecrets(std::shared_ptr<SecretBox> secrets);

    // The wildcards of `pattern` when `path` matches it segment by segment, else none.
    static std::optional<std::map<QString, QString>> match(const QString &pattern, const ResourcePath &path);

    // The registered triggers whose pattern matches a write of `path`; the commit path asks this
    // to record their runs in the outbox.
    // `deletion`: the commit deletes the document; only triggers registered with deletions.
    QStringList triggersFor(const ResourcePath &path, bool deletion = false) const;

    // Called by the store after a commit stands: queues the runs the commit recorded in the
    // outbox, started on a later turn of this thread's event loop. `privileged` is the rule-free
    // store on the same database that the runs write through and whose outbox holds them.
    void dispatch(const std::shared_ptr<LocalDocumentBackend> &privileged, const std::vector<DocumentEngine::OutboxEntry> &entries);
    // Queues every unfinished run in `privileged`'s outbox whose trigger is registered here: what
    // was queued when the host stopped or crashed. Each host sweeps when it starts. The registry
    // keeps a weak reference and sweeps the store again when a trigger is registered later.
    void sweep(const std::shared_ptr<LocalDocumentBackend> &privileged);
    // Looks at every swept store's outbox again, as the host does now and then on a store that
    // leases its runs (DocumentEngine::workLeaseMs).
    void sweepAgain() { sweepRemembered(); }

    // For tests: shorter retries than the deployment's.
    void setRetryPolicy(qint64 firstMs, qint64 maxMs, int attemptsPerStart);

    // Runs queued, running or waiting for their retry, counted across every store of this
    // registry.
    int pendingCount() const;
    // Completes once no run is queued, running or waiting for a retry, the runs that earlier runs
    // started included. Tests await it to see a trigger's outcome without guessing at times.
    QCoro::Task<void> waitForIdle();

Q_SIGNALS:
    void idle();

private:
    struct Entry {
        QString pattern;
        Handler handler;
        bool deletions = false;
        BatchHandler batch;
    };

    struct Run {
        std::shared_ptr<LocalDocumentBackend> store;
        DocumentEngine::OutboxEntry entry;
        // Failures in this process.
        int failures = 0;
        // Outbox entries of later writes of the same document folded into this run: they finish
        // (or wait for the next start) with it.
        std::vector<qint64> folded;
    };

    // One trigger's runs in order. Popping the front and folding a new run into the one waiting
    // for the same document cost the same at any length.
    struct Queue {
        std::list<Run> runs;
        // (database, document path) -> its waiting run in `runs`.
        std::unordered_map<QString, std::list<Run>::iterator> waiting;
        bool draining = false;
    };

    // Queues runs not queued yet; false when none was new.
    void enqueue(const std::shared_ptr<LocalDocumentBackend> &store, std::vector<DocumentEngine::OutboxEntry> entries);
    // Queues `run` behind the others, or folds it into the run waiting for the same document;
    // true when it is a run of its own. Called with mutex_ held.
    bool queueRun(Queue &queue, Run run);
    // Every outbox entry `run` stands for.
    static std::vector<qint64> entriesOf(const Run &run);
    void sweepRemembered();
    // Queues the start tasks not run on `store` yet.
    void startTasksOn(const std::shared_ptr<LocalDocumentBackend> &store);
    QCoro::Task<void> runStartTask(QString name, StartTask task, std::shared_ptr<LocalDocumentBackend> store);
    // The runs of one trigger go one after the other in outbox order, so a trigger that reads
    // its earlier outcomes (a cooldown) never races itself.
    QCoro::Task<void> drain(QString name);
    // The failure's description, none when the run succeeded.
    static QCoro::Task<std::optional<QString>> runOne(Handler handler, TriggerEvent event);
    static QCoro::Task<std::optional<QString>> runBatch(BatchHandler handler, std::vector<TriggerEvent> events);
    void storeEntry(const QString &name, Entry entry);
    void settle(Run run, const std::optional<QString> &failure);
    // The entries `ids` leave `store`'s outbox, or count one more attempt where their run
    // `failed`; what kept them there, none when they were kept.
    static QCoro::Task<std::optional<QString>> keepOutbox(std::shared_ptr<LocalDocumentBackend> store, std::vector<qint64> ids, bool failed);
    static void outboxNotUpdated(const Run &run, const QString &why);
    void finishRun();

    std::shared_ptr<SecretBox> secretsForRuns() const;

    mutable QMutex mutex_;
    std::shared_ptr<SecretBox> secrets_;
    std::map<QString, Entry> triggers_;
    std::map<QString, Queue> queues_;
    // (database, outbox entry) of every run queued, running or waiting here.
    std::set<std::pair<QString, qint64>> known_;
    // Runs given up for this start: a later look at the outbox (sweepAgain) leaves them there
    // for the next start instead of failing them again.
    std::set<std::pair<QString, qint64>> parked_;
    std::vector<std::weak_ptr<LocalDocumentBackend>> swept_;
    std::map<QString, StartTask> startTasks_;
    // (task, database) of every start task begun in this process.
    std::set<std::pair<QString, QString>> startTasksBegun_;
    int pending_ = 0;
    qint64 retryFirstMs_ = kRetryFirstMs;
    qint64 retryMaxMs_ = kRetryMaxMs;
    int attemptsPerStart_ = kAttemptsPerStart;
};

} // namespace cloud
