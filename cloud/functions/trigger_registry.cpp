/*
 * Matches committed document writes against registered patterns and runs the handlers whose
 * patterns fit, one queue per trigger name. Entries come in through dispatch after a commit or
 * through sweep from a store's outbox; enqueue drops those already held, queueRun folds writes of
 * one document, and drain hands runs to the handler, updates the outbox and passes each run to
 * settle, which ends it, parks it or sets a timer for its retry. mutex_ guards the maps, queues
 * and counters and is released before handlers are awaited or signals emitted. pending_ counts
 * runs and start tasks, and its fall to zero emits idle.
 */
#include "cloud/functions/trigger_registry.h"

#include "cloud/documents/local_document_backend.h"

#include <QDebug>
#include <QStringTokenizer>
#include <QThread>
#include <QTimer>

#include <QCoroSignal>

#include <algorithm>
#include <exception>
#include <utility>

namespace cloud {

namespace {

bool isWildcard(QStringView segment)
{
    // A segment needs at least one character between the braces: "{id}" is a wildcard, while "{}"
    // is compared as literal text.
    return segment.size() > 2 && segment.startsWith(QLatin1Char('{')) && segment.endsWith(QLatin1Char('}'));
}

QString describe(const std::exception_ptr &error)
{
    // Rethrowing is the way to get at the type behind an exception_ptr. BackEndException is tried
    // first so that its code goes in front of the message.
    try {
        std::rethrow_exception(error);
    } catch (const BackEndException &e) {
        return e.code() + QStringLiteral(": ") + e.message();
    } catch (const std::exception &e) {
        return QString::fromUtf8(e.what());
    } catch (...) {
    }
    return QStringLiteral("unknown error");
}

} // namespace

void TriggerRegistry::registerTrigger(const QString &name, const QString &pattern, Handler handler, bool deletions)
{
    // The batch handler is left empty here and the plain handler in registerBatchTrigger; drain
    // tells the two kinds of trigger apart by which one is set.
    storeEntry(name, Entry{pattern, std::move(handler), deletions, {}});
}

void TriggerRegistry::registerBatchTrigger(const QString &name, const QString &pattern, BatchHandler handler, bool deletions)
{
    storeEntry(name, Entry{pattern, {}, deletions, std::move(handler)});
}

void TriggerRegistry::storeEntry(const QString &name, Entry entry)
{
    bool sweepAgain = false;
    {
        QMutexLocker lock(&mutex_);
        triggers_[name] = std::move(entry);
        // Before the first sweep there is nothing to repeat, as that sweep will find this trigger
        // registered. Afterwards, entries skipped because the name was unknown have to be looked
        // up again.
        sweepAgain = !swept_.empty();
    }
    if (sweepAgain)
        QTimer::singleShot(0, this, [this] { sweepRemembered(); });
}

void TriggerRegistry::unregisterTrigger(const QString &name)
{
    QMutexLocker lock(&mutex_);
    // Runs already queued are not removed here. drain finds no trigger for them, forgets them and
    // leaves their outbox entries for a later registration.
    triggers_.erase(name);
}

void TriggerRegistry::registerStartTask(const QString &name, StartTask task)
{
    bool runNow = false;
    {
        QMutexLocker lock(&mutex_);
        startTasks_[name] = std::move(task);
        runNow = !swept_.empty();
    }
    if (runNow)
        QTimer::singleShot(0, this, [this] { sweepRemembered(); });
}

void TriggerRegistry::startTasksOn(const std::shared_ptr<LocalDocumentBackend> &store)
{
    const QString database = store->location();
    std::vector<std::pair<QString, StartTask>> begun;
    {
        QMutexLocker lock(&mutex_);
        for (const auto &[name, task] : startTasks_) {
            // The insertion is both test and mark, so a repeated sweep or a second handle on the
            // same location starts nothing twice. A task registered again under a name already
            // begun on this database does not run there again.
            if (startTasksBegun_.emplace(name, database).second) {
                begun.emplace_back(name, task);
                // Counted before the timer fires, so waitForIdle also waits for a task that has
                // not begun yet.
                ++pending_;
            }
        }
    }
    for (auto &[name, task] : begun)
        QTimer::singleShot(0, this, [this, name, task, store] { runStartTask(name, task, store); });
}

// The parameters are taken by value because the coroutine outlives the timer callback that starts
// it; its frame keeps the task and the store alive across the await.
QCoro::Task<void> TriggerRegistry::runStartTask(QString name, StartTask task, std::shared_ptr<LocalDocumentBackend> store)
{
    std::exception_ptr failure;
    try {
        QCoro::Task<void> running = task(DocumentStore(store));
        co_await running;
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure)
        qDebug().noquote() << QStringLiteral("Start task %1 failed: %2; it runs again at the next start").arg(name, describe(failure));
    // Reached after a failure too; otherwise pending_ would stay above zero and waitForIdle would
    // not complete.
    finishRun();
}

QStringList TriggerRegistry::names() const
{
    QMutexLocker lock(&mutex_);
    QStringList names;
    for (const auto &entry : triggers_)
        names << entry.first;
    return names;
}

void TriggerRegistry::setSecrets(std::shared_ptr<SecretBox> secrets)
{
    QMutexLocker lock(&mutex_);
    secrets_ = std::move(secrets);
}

std::shared_ptr<SecretBox> TriggerRegistry::secretsForRuns() const
{
    QMutexLocker lock(&mutex_);
    return secrets_;
}

std::optional<std::map<QString, QString>> TriggerRegistry::match(const QString &pattern, const ResourcePath &path)
{
    const QStringList parts = pattern.split(QLatin1Char('/'));
    const QStringList &segments = path.segments();
    // Equal lengths make segments[i] valid for each index of parts below. A wildcard stands for
    // exactly one segment, so a pattern does not match documents nested deeper.
    if (parts.size() != segments.size())
        return std::nullopt;
    // The braces are cut off for the key: "{id}" has four characters, so mid(1, 2) gives "id". If
    // a pattern uses a name twice, the later segment replaces the earlier one.
    std::map<QString, QString> params;
    for (qsizetype i = 0; i < parts.size(); ++i) {
        if (isWildcard(parts[i]))
            params[parts[i].mid(1, parts[i].size() - 2)] = segments[i];
        else if (parts[i] != segments[i])
            return std::nullopt;
    }
    return params;
}

namespace {

// match() without building the wildcards: every commit asks this of every trigger for every path
// it writes.
bool fits(QStringView pattern, const QStringList &segments)
{
    qsizetype i = 0;
    for (const QStringView part : QStringTokenizer(pattern, QLatin1Char('/'))) {
        if (i == segments.size())
            return false;
        if (!isWildcard(part) && part != segments[i])
            return false;
        ++i;
    }
    // The pattern may end before the path does: two matching parts against four segments leave i
    // at 2, which is no match.
    return i == segments.size();
}

} // namespace

QStringList TriggerRegistry::triggersFor(const ResourcePath &path, bool deletion) const
{
    QMutexLocker lock(&mutex_);
    QStringList names;
    for (const auto &[name, entry] : triggers_) {
        if ((!deletion || entry.deletions) && fits(entry.pattern, path.segments()))
            names << name;
    }
    return names;
}

void TriggerRegistry::setRetryPolicy(qint64 firstMs, qint64 maxMs, int attemptsPerStart)
{
    // settle reads these values at each failure, so a change applies from the next failure on; a
    // retry whose timer is already set keeps its delay.
    QMutexLocker lock(&mutex_);
    retryFirstMs_ = firstMs;
    retryMaxMs_ = maxMs;
    attemptsPerStart_ = attemptsPerStart;
}

void TriggerRegistry::dispatch(const std::shared_ptr<LocalDocumentBackend> &privileged, const std::vector<DocumentEngine::OutboxEntry> &entries)
{
    // The runs go on this registry's thread. A handle that committed on another thread goes on
    // being used there, so the runs go through a store this registry swept on the same database,
    // which is this thread's own.
    if (QThread::currentThread() != thread()) {
        std::shared_ptr<LocalDocumentBackend> own;
        {
            QMutexLocker lock(&mutex_);
            for (const std::weak_ptr<LocalDocumentBackend> &weak : swept_) {
                std::shared_ptr<LocalDocumentBackend> store = weak.lock();
                if (store && store->location() == privileged->location()) {
                    own = std::move(store);
                    break;
                }
            }
        }
        if (own) {
            enqueue(own, entries);
            return;
        }
    }
    enqueue(privileged, entries);
}

void TriggerRegistry::sweep(const std::shared_ptr<LocalDocumentBackend> &privileged)
{
    {
        QMutexLocker lock(&mutex_);
        // The store is remembered before its outbox is read. A trigger registered from here on
        // finds swept_ filled and schedules another sweep; in the opposite order, one registered
        // between the two steps could miss its entries.
        swept_.push_back(privileged);
    }
    enqueue(privileged, privileged->engine().pendingWork());
    startTasksOn(privileged);
}

void TriggerRegistry::sweepRemembered()
{
    // Strong references are collected under the lock and used after it, because enqueue and
    // startTasksOn take mutex_ themselves and it is not recursive. Stores that are gone are passed
    // over.
    std::vector<std::shared_ptr<LocalDocumentBackend>> stores;
    {
        QMutexLocker lock(&mutex_);
        for (const std::weak_ptr<LocalDocumentBackend> &weak : swept_) {
            if (auto store = weak.lock())
                stores.push_back(std::move(store));
        }
    }
    for (const std::shared_ptr<LocalDocumentBackend> &store : stores) {
        enqueue(store, store->engine().pendingWork());
        startTasksOn(store);
    }
}

void TriggerRegistry::enqueue(const std::shared_ptr<LocalDocumentBackend> &store, std::vector<DocumentEngine::OutboxEntry> entries)
{
    const QString database = store->location();
    QStringList started;
    {
        QMutexLocker lock(&mutex_);
        // The insertion into known_ must be the last of the three tests, since it changes state:
        // an entry refused for an unknown trigger or as parked must not be marked as held, or
        // later sweeps would skip it. The insertion also filters out an entry that both dispatch
        // and a sweep deliver.
        for (DocumentEngine::OutboxEntry &entry : entries) {
            // A trigger this process does not know stays in the outbox for one that does.
            if (!triggers_.count(entry.trigger) || parked_.count({database, entry.id}) || !known_.emplace(database, entry.id).second)
                continue;
            const QString name = entry.trigger;
            Queue &queue = queues_[name];
            // Only a run of its own adds to pending_. A folded entry ends with the run it joined,
            // and counting it would leave the counter too high.
            if (queueRun(queue, Run{store, std::move(entry), 0, {}}))
                ++pending_;
            // The flag allows one drain per trigger at a time, which is what keeps its runs in
            // sequence.
            if (!queue.draining) {
                queue.draining = true;
                started << name;
            }
        }
    }
    // Never inside the writer's commit: the writer's call returns first.
    for (const QString &name : started)
        QTimer::singleShot(0, this, [this, name] { drain(name); });
}

bool TriggerRegistry::queueRun(Queue &queue, Run run)
{
    // The null character separates location and path, so that different pairs do not join into the
    // same key, as "a" with "bc" and "ab" with "c" otherwise would.
    const QString key = run.store->location() + QChar(0) + run.entry.path.toString();
    const auto found = queue.waiting.find(key);
    if (found == queue.waiting.end()) {
        queue.runs.push_back(std::move(run));
        queue.waiting.emplace(key, std::prev(queue.runs.end()));
        return true;
    }
    // The waiting run keeps its place and what the document was before it; it takes what the
    // document is now and who wrote that. Folded in either order (a retried run comes back after
    // later writes were queued), the newer entry's state wins.
    Run &waiting = *found->second;
    // Outbox ids tell which write is later. If entry 7 (A to B) waits and entry 9 (B to C)
    // arrives, the result is entry 9 with before A, after C and 7 in folded. If 9 waits and 7
    // comes back from a retry, the roles swap and the result is the same.
    const bool newer = run.entry.id > waiting.entry.id;
    Run &older = newer ? waiting : run;
    Run &younger = newer ? run : waiting;
    // Built as a copy because older and younger refer to waiting and run; writing into waiting
    // before both have been read would lose values still needed.
    DocumentEngine::OutboxEntry merged = younger.entry;
    merged.before = older.entry.before;
    merged.createdBy = older.entry.createdBy.isEmpty() ? younger.entry.createdBy : older.entry.createdBy;
    // With older entry 7 that folded 5, and younger entry 9 that folded 8, the list becomes 5, 7,
    // 8, while 9 stays the run's own entry.
    std::vector<qint64> folded = older.folded;
    folded.push_back(older.entry.id);
    folded.insert(folded.end(), younger.folded.begin(), younger.folded.end());
    // The higher count is kept, so a document that is written again and again does not reset the
    // back-off of a run that keeps failing.
    waiting.failures = std::max(waiting.failures, run.failures);
    waiting.entry = std::move(merged);
    waiting.folded = std::move(folded);
    return false;
}

std::vector<qint64> TriggerRegistry::entriesOf(const Run &run)
{
    std::vector<qint64> ids = run.folded;
    ids.push_back(run.entry.id);
    return ids;
}

QCoro::Task<void> TriggerRegistry::drain(QString name)
{
    for (;;) {
        // The handler and pattern are copied out under the lock, since the trigger may be replaced
        // or removed while the handler is awaited.
        std::vector<Run> taken;
        Handler handler;
        BatchHandler batch;
        QString pattern;
        {
            QMutexLocker lock(&mutex_);
            Queue &queue = queues_[name];
            // The empty test and the clearing of draining share one lock. A concurrent enqueue
            // either adds its run before the test, or sees the flag cleared and starts a new
            // drain.
            if (queue.runs.empty()) {
                queue.draining = false;
                break;
            }
            const auto found = triggers_.find(name);
            if (found != triggers_.end()) {
                handler = found->second.handler;
                batch = found->second.batch;
                pattern = found->second.pattern;
            }
            // A batch takes the runs at the front that go to the same store.
            const size_t most = batch ? size_t(kMaxBatch) : 1;
            // Stopping at the first run of another store keeps the queue's order: with runs for
            // stores A, A, B, A, a batch trigger takes two, then one, then one.
            while (!queue.runs.empty() && taken.size() < most && (taken.empty() || queue.runs.front().store == taken.front().store)) {
                const Run &front = queue.runs.front();
                const auto waiting = queue.waiting.find(front.store->location() + QChar(0) + front.entry.path.toString());
                // Once taken, a run must no longer be found as waiting. A later write of the
                // document then gets a run of its own instead of altering one that is being handed
                // over.
                if (waiting != queue.waiting.end() && waiting->second == queue.runs.begin())
                    queue.waiting.erase(waiting);
                taken.push_back(std::move(queue.runs.front()));
                queue.runs.pop_front();
            }
        }
        std::vector<Run> runs;
        std::vector<TriggerEvent> events;
        for (Run &run : taken) {
            std::optional<std::map<QString, QString>> params;
            if (handler || batch)
                params = match(pattern, run.entry.path);
            if (!params) {
                // Unregistered (or moved to another pattern) meanwhile: the entry waits in the outbox.
                {
                    QMutexLocker lock(&mutex_);
                    // Releasing the ids lets a later sweep queue these entries again; left in
                    // known_, they would be skipped for as long as this registry lives.
                    for (const qint64 id : entriesOf(run))
                        known_.erase({run.store->location(), id});
                }
                finishRun();
                continue;
            }
            // A reference into run, so the event has to be built before run is moved into runs
            // below.
            const DocumentEngine::OutboxEntry &entry = run.entry;
            events.push_back(TriggerEvent{entry.path.toString(), std::move(*params), entry.before, entry.after, entry.createdBy, entry.writtenBy,
                                          DocumentStore(run.store), entry.deleted, secretsForRuns()});
            runs.push_back(std::move(run));
        }
        // Going round again, instead of returning, lets the empty test above clear draining.
        if (runs.empty())
            continue;
        std::optional<QString> failure;
        if (batch)
            failure = co_await runBatch(std::move(batch), std::move(events));
        else
            failure = co_await runOne(std::move(handler), std::move(events.front()));
        // The runs' entries leave the outbox (or count one more attempt) together, store by store:
        // one write for a batch. Where that fails, each run tries again on its own.
        std::map<LocalDocumentBackend *, std::vector<const Run *>> byStore;
        // These pointers stay valid because runs is not changed until the settle loop, after the
        // last outbox update.
        for (const Run &run : runs)
            byStore[run.store.get()].push_back(&run);
        for (const auto &entry : byStore) {
            const std::vector<const Run *> &ofStore = entry.second;
            std::vector<qint64> ids;
            for (const Run *run : ofStore) {
                const std::vector<qint64> own = entriesOf(*run);
                ids.insert(ids.end(), own.begin(), own.end());
            }
            QCoro::Task<std::optional<QString>> keeping = keepOutbox(ofStore.front()->store, std::move(ids), failure.has_value());
            const std::optional<QString> unkept = co_await keeping;
            if (!unkept)
                continue;
            // Repeating the update run by run keeps one entry that cannot be written from holding
            // back the others. A single run has nothing to split, so it is only logged.
            if (ofStore.size() > 1) {
                qDebug().noquote() << QStringLiteral("Trigger %1: the outbox could not be updated for %2 runs at once: %3").arg(name).arg(ofStore.size()).arg(*unkept);
                for (const Run *run : ofStore) {
                    QCoro::Task<std::optional<QString>> again = keepOutbox(run->store, entriesOf(*run), failure.has_value());
                    const std::optional<QString> unkeptAgain = co_await again;
                    if (unkeptAgain)
                        outboxNotUpdated(*run, *unkeptAgain);
                }
            } else {
                outboxNotUpdated(*ofStore.front(), *unkept);
            }
        }
        // Settling comes after the outbox update because it releases the ids of finished runs.
        // Released earlier, a sweep during the await could read an entry still in the outbox and
        // run it a second time.
        for (Run &run : runs)
            settle(std::move(run), failure);
    }
}

void TriggerRegistry::outboxNotUpdated(const Run &run, const QString &why)
{
    // The entry stays as it was: the run is repeated, at the latest at the next start.
    qDebug().noquote() << QStringLiteral("Trigger %1 on %2: the outbox could not be updated: %3").arg(run.entry.trigger, run.entry.path.toString(), why);
}

void TriggerRegistry::settle(Run run, const std::optional<QString> &failure)
{
    const QString name = run.entry.trigger;
    const QString path = run.entry.path.toString();
    const QString database = run.store->location();
    const std::vector<qint64> ids = entriesOf(run);
    if (!failure) {
        {
            QMutexLocker lock(&mutex_);
            for (const qint64 id : ids)
                known_.erase({database, id});
        }
        finishRun();
        return;
    }
    ++run.failures;
    ++run.entry.attempts;
    qint64 delay = 0;
    bool parked = false;
    {
        QMutexLocker lock(&mutex_);
        parked = run.failures >= attemptsPerStart_;
        delay = retryFirstMs_;
        // With the default policy the first failure waits 1000 ms, the third 4000 ms and the
        // seventh 64000 ms; the eighth parks the run. The loop stops doubling once the bound is
        // reached, and the min below cuts off any overshoot.
        for (int i = 1; i < run.failures && delay < retryMaxMs_; ++i)
            delay *= 2;
        delay = std::min(delay, retryMaxMs_);
        if (parked) {
            for (const qint64 id : ids) {
                // The ids move from known_ to parked_ under one lock, so no sweep finds them in
                // neither set and queues them again.
                known_.erase({database, id});
                parked_.emplace(database, id);
            }
        }
    }
    if (parked) {
        qDebug().noquote() << QStringLiteral("Trigger %1 failed on %2: %3; it has failed %4 times and runs again at the next start")
                                  .arg(name, path, *failure)
                                  .arg(run.failures);
        finishRun();
        return;
    }
    qDebug().noquote() << QStringLiteral("Trigger %1 failed on %2: %3; retrying in %4 ms").arg(name, path, *failure).arg(delay);
    // The run is still counted in pending_ while the timer waits, but it is in no queue, so later
    // writes of the document may run before it.
    QTimer::singleShot(int(delay), this, [this, run = std::move(run)]() mutable {
        // Copied because run is moved into the queue before the name is used for the last time.
        const QString name = run.entry.trigger;
        bool start = false;
        bool folded = false;
        {
            QMutexLocker lock(&mutex_);
            Queue &queue = queues_[name];
            folded = !queueRun(queue, std::move(run));
            // Sets the flag and reads its old value in one step, so a drain starts only if none is
            // active for this trigger.
            start = !std::exchange(queue.draining, true);
        }
        // Folded into a later write's waiting run: that one now counts for both.
        if (folded)
            finishRun();
        if (start)
            drain(name);
    });
}

namespace {

// The failure's description, none when `work` succeeded. The try block lives here, outside the
// drain loop: the compiler we ship with mislays the frame of a coroutine whose loop holds a try
// block around co_await.
template<typename Work>
QCoro::Task<std::optional<QString>> guarded(Work work)
{
    // work is held in this coroutine's frame, so the handler and its captured events live until
    // the awaited task ends. The call itself is inside the try, so a handler that throws before
    // returning a task is reported the same way.
    std::exception_ptr failure;
    try {
        co_await work();
    } catch (...) {
        failure = std::current_exception();
    }
    if (!failure)
        co_return std::nullopt;
    co_return describe(failure);
}

} // namespace

QCoro::Task<std::optional<QString>> TriggerRegistry::keepOutbox(std::shared_ptr<LocalDocumentBackend> store, std::vector<qint64> ids, bool failed)
{
    std::optional<QString> unkept;
    try {
        // The first list holds finished entries, the second those whose run failed.
        QCoro::Task<void> keeping = failed ? store->keepWork({}, std::move(ids)) : store->keepWork(std::move(ids), {});
        co_await keeping;
    } catch (const BackEndException &e) {
        unkept = e.message();
    }
    // Callers test whether a value is present, so a failure with an empty message still counts as
    // one.
    co_return unkept;
}

QCoro::Task<std::optional<QString>> TriggerRegistry::runOne(Handler handler, TriggerEvent event)
{
    return guarded([handler = std::move(handler), event = std::move(event)]() mutable { return handler(std::move(event)); });
}

QCoro::Task<std::optional<QString>> TriggerRegistry::runBatch(BatchHandler handler, std::vector<TriggerEvent> events)
{
    return guarded([handler = std::move(handler), events = std::move(events)]() mutable { return handler(std::move(events)); });
}

void TriggerRegistry::finishRun()
{
    bool nowIdle = false;
    {
        QMutexLocker lock(&mutex_);
        // Decided under the lock but emitted after it, because a slot connected to idle may call
        // pendingCount, which locks the same mutex.
        nowIdle = --pending_ == 0;
    }
    if (nowIdle)
        Q_EMIT idle();
}

int TriggerRegistry::pendingCount() const
{
    QMutexLocker lock(&mutex_);
    return pending_;
}

QCoro::Task<void> TriggerRegistry::waitForIdle()
{
    // A loop, because new runs may have been queued between the signal and the moment this
    // coroutine resumes. With nothing pending it completes without waiting for a signal.
    while (pendingCount() > 0)
        co_await qCoro(this, &TriggerRegistry::idle);
}

} // namespace cloud
