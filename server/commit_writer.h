#pragma once

#include "cloud/documents/document_engine.h"

#include <QCoroTask>
#include <QObject>
#include <QString>

#include <atomic>
#include <condition_variable>
#include <coroutine>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <span>
#include <thread>
#include <variant>
#include <vector>

namespace server {

// The one thread that writes the clients' commits, on a database connection of its own. It takes
// every commit waiting and applies them together (DocumentEngine::commitGroup): one durable flush
// for the group instead of one per commit, and the connections' thread goes on serving reads,
// listeners and other clients while the disk flushes. Each commit is answered once the group is
// on disk; the commits are applied in the order they were handed over.
//
// Where the engine lets its log's flush be taken apart from the COMMIT (DocumentEngine::
// deferLogFlush), a second thread flushes: the writer applies the next group while the last one's
// log goes to disk. A group's commits are answered, and its listeners told, only after a flush
// that began once its COMMIT had returned. Other handles can read a group before that flush, so
// whatever the server tells a client after reading the store waits for the flush of every group
// that could have been read (visibleGroups, whenFlushed): nobody hears of a commit a power cut
// could still take back.
class CommitWriter {
public:
    // `committed` runs on the thread that answers (the flushing thread, or the writer's where
    // each COMMIT is durable by itself) once the answers of groups in which a commit landed were
    // handed to their threads: once for all the groups one flush covered.
    CommitWriter(std::shared_ptr<cloud::DocumentEngine> engine, std::function<void()> committed);
    // The commits and settlements handed over so far are still applied and answered; then the
    // thread ends.
    ~CommitWriter();
    // The same, ahead of the destructor: the counts of groups stay readable (and whenFlushed
    // callable) for the connections still sending their last messages. Nothing may be handed
    // over afterwards.
    void stop();

    // Applies `request` in the next group and resumes the awaiting coroutine on its own thread
    // with how it ended. Never throws.
    QCoro::Task<cloud::DocumentEngine::CommitOutcome> commit(cloud::DocumentEngine::CommitRequest request);
    // DocumentEngine::settleCommit, in its turn between the groups: it writes as well.
    QCoro::Task<bool> settleCommit(QString account, QString commitId);
    // DocumentEngine::finishWork and postponeWork, after the group it came in with, together
    // with the others that came in with it: the outbox's bookkeeping of the trigger runs, which
    // on a handle of its own would wait for this thread's write lock (and this thread for its).
    // Not held for a flush: an entry whose end a crash took back only runs again, as every run
    // may. Resumes the awaiting coroutine on its own thread; throws what the engine threw.
    QCoro::Task<void> keepWork(std::vector<qint64> finished, std::vector<qint64> postponed);

    // Groups (settlements included) whose COMMIT another handle may have read, and groups known
    // to be on disk. Both stay 0 where each COMMIT is durable by itself. Any thread.
    quint64 visibleGroups() const { return visible_.load(); }
    quint64 flushedGroups() const { return flushed_.load(); }
    // Groups in which a commit landed, counted before their answers are handed over: a thread
    // resumed with an answer reads at least its group here. Any thread.
    quint64 landedGroups() const { return landed_.load(); }
    // Runs `then` on the calling thread, on a later turn of its event loop, once flushedGroups()
    // reached `groups`. A flush that failed leaves the later groups unflushed for good.
    void whenFlushed(quint64 groups, std::function<void()> then);
    // How many whenFlushed calls wait; for tests.
    size_t flushWaiters();
    // Runs on the flushing thread before each flush of the log, for tests that hold a flush back;
    // what it throws fails the flush as a disk's refusal would. Set before the first commit.
    void setBeforeFlush(std::function<void()> hook) { beforeFlush_ = std::move(hook); }

private:
    struct CommitJob;
    struct SettleJob;
    struct WorkJob;
    struct Applied;
    class Handover;
    using Job = std::variant<std::shared_ptr<CommitJob>, std::shared_ptr<SettleJob>, std::shared_ptr<WorkJob>>;

    void enqueue(Job job);
    void run();
    void applyGroup(std::vector<std::shared_ptr<CommitJob>> &group);
    void settle(const std::shared_ptr<SettleJob> &job);
    void keep(std::vector<std::shared_ptr<WorkJob>> &jobs);
    void flushAfter(Applied applied);
    void flushing();
    void answer(std::span<Applied> batch);

    std::shared_ptr<cloud::DocumentEngine> engine_;
    std::function<void()> committed_;
    std::function<void()> beforeFlush_;
    std::mutex mutex_;
    std::condition_variable wake_;
    std::deque<Job> queue_;
    bool stopping_ = false;
    // Whether the flush runs on flusher_, apart from the COMMIT.
    bool deferred_ = false;
    std::atomic<quint64> visible_{0};
    std::atomic<quint64> flushed_{0};
    std::atomic<quint64> landed_{0};
    // Set by a failed flush: the disk may have dropped what it was handed, so nothing is written
    // or answered as saved any more.
    std::atomic<bool> broken_{false};
    std::mutex flushMutex_;
    std::condition_variable flushWake_;
    std::vector<Applied> toFlush_;
    bool flushStopping_ = false;
    struct Waiter {
        quint64 groups = 0;
        QObject *context = nullptr;
        std::function<void()> then;
    };
    std::mutex waitersMutex_;
    std::vector<Waiter> waiters_;
    std::thread thread_;
    std::thread flusher_;
};

} // namespace server
