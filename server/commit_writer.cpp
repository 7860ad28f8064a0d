#include "server/commit_writer.h"

#include <algorithm>

#include "cloud/back_end_exception.h"

#include <QCoroFuture>
#include <QFuture>
#include <QObject>
#include <QPromise>

#include <chrono>
#include <exception>
#include <iterator>
#include <map>

#include <malloc.h>

namespace server {

namespace {

// How long the writer waits without commits before it lets go of its page cache.
constexpr int kIdleReleaseMs = 1000;

struct SettleOutcome {
    bool committed = false;
    std::exception_ptr failure;
};

// Lives on each thread that hands commits over, so the answers resume there: one event per group
// and thread wakes it, not one per commit.
QObject *answersHere()
{
    thread_local QObject answers;
    return &answers;
}

} // namespace

struct CommitWriter::CommitJob {
    cloud::DocumentEngine::CommitRequest request;
    cloud::DocumentEngine::CommitOutcome outcome;
    // Resumed on `answers`' thread once the group is on disk (or failed).
    QObject *answers = nullptr;
    std::coroutine_handle<> waiting;
};

// Handed over only once the awaiting coroutine is suspended, so the answer can never come first.
class CommitWriter::Handover {
public:
    Handover(CommitWriter &writer, std::shared_ptr<CommitJob> job)
        : writer_(writer)
        , job_(std::move(job))
    {
    }
    bool await_ready() const noexcept { return false; }
    void await_suspend(std::coroutine_handle<> waiting)
    {
        job_->waiting = waiting;
        job_->answers = answersHere();
        writer_.enqueue(job_);
    }
    void await_resume() const noexcept {}

private:
    CommitWriter &writer_;
    std::shared_ptr<CommitJob> job_;
};

struct CommitWriter::SettleJob {
    QString account;
    QString commitId;
    QPromise<SettleOutcome> promise;
};

struct CommitWriter::WorkJob {
    std::vector<qint64> finished;
    std::vector<qint64> postponed;
    // What the engine threw; none when the outbox was kept.
    QPromise<std::exception_ptr> promise;
};

// A group (or a settlement) whose COMMIT returned, with how each of its commits ended, until the
// log's flush lets it be answered.
struct CommitWriter::Applied {
    std::vector<std::shared_ptr<CommitJob>> jobs;
    bool landed = false;
    std::shared_ptr<SettleJob> settle;
    SettleOutcome settled;
    // visibleGroups() once this one was counted.
    quint64 number = 0;
};

CommitWriter::CommitWriter(std::shared_ptr<cloud::DocumentEngine> engine, std::function<void()> committed)
    : engine_(std::move(engine))
    , committed_(std::move(committed))
{
    try {
        deferred_ = engine_->deferLogFlush();
    } catch (const std::exception &) {
        // The engine keeps each COMMIT durable by itself.
        deferred_ = false;
    }
    if (deferred_)
        flusher_ = std::thread([this] { flushing(); });
    thread_ = std::thread([this] { run(); });
}

CommitWriter::~CommitWriter()
{
    stop();
}

void CommitWriter::stop()
{
    if (!thread_.joinable())
        return;
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    wake_.notify_one();
    thread_.join();
    // Everything the writer applied is flushed and answered before the flusher ends.
    if (flusher_.joinable()) {
        {
            std::lock_guard lock(flushMutex_);
            flushStopping_ = true;
        }
        flushWake_.notify_one();
        flusher_.join();
    }
}

void CommitWriter::whenFlushed(quint64 groups, std::function<void()> then)
{
    QObject *here = answersHere();
    {
        std::lock_guard lock(waitersMutex_);
        if (flushed_.load() < groups) {
            waiters_.push_back({groups, here, std::move(then)});
            return;
        }
    }
    QMetaObject::invokeMethod(here, std::move(then), Qt::QueuedConnection);
}

size_t CommitWriter::flushWaiters()
{
    std::lock_guard lock(waitersMutex_);
    return waiters_.size();
}

void CommitWriter::enqueue(Job job)
{
    {
        std::lock_guard lock(mutex_);
        queue_.push_back(std::move(job));
    }
    wake_.notify_one();
}

QCoro::Task<cloud::DocumentEngine::CommitOutcome> CommitWriter::commit(cloud::DocumentEngine::CommitRequest request)
{
    auto job = std::make_shared<CommitJob>();
    job->request = std::move(request);
    co_await Handover(*this, job);
    co_return std::move(job->outcome);
}

QCoro::Task<bool> CommitWriter::settleCommit(QString account, QString commitId)
{
    auto job = std::make_shared<SettleJob>();
    job->account = std::move(account);
    job->commitId = std::move(commitId);
    QFuture<SettleOutcome> future = job->promise.future();
    job->promise.start();
    enqueue(std::move(job));
    const SettleOutcome outcome = co_await future;
    if (outcome.failure)
        std::rethrow_exception(outcome.failure);
    co_return outcome.committed;
}

QCoro::Task<void> CommitWriter::keepWork(std::vector<qint64> finished, std::vector<qint64> postponed)
{
    auto job = std::make_shared<WorkJob>();
    job->finished = std::move(finished);
    job->postponed = std::move(postponed);
    QFuture<std::exception_ptr> future = job->promise.future();
    job->promise.start();
    enqueue(std::move(job));
    const std::exception_ptr failure = co_await future;
    if (failure)
        std::rethrow_exception(failure);
}

void CommitWriter::run()
{
    // Whether the handle wrote since it last let go of its page cache.
    bool releaseDue = false;
    for (;;) {
        std::deque<Job> jobs;
        {
            std::unique_lock lock(mutex_);
            const auto woken = [this] { return stopping_ || !queue_.empty(); };
            // A second without commits after some: the pages the last ones cached (up to the
            // handle's 64 MiB after large documents) go back, so a quiet server shrinks again.
            if (releaseDue && !wake_.wait_for(lock, std::chrono::milliseconds(kIdleReleaseMs), woken)) {
                releaseDue = false;
                lock.unlock();
                engine_->releaseMemory();
                // Handed back to the system too: the server's own trim may have run already.
                malloc_trim(0);
                lock.lock();
            }
            wake_.wait(lock, woken);
            if (queue_.empty())
                return;
            releaseDue = true;
            // Everything that came in while the last group was flushing goes into the next one.
            jobs.swap(queue_);
        }
        std::vector<std::shared_ptr<CommitJob>> group;
        std::vector<std::shared_ptr<WorkJob>> work;
        for (Job &job : jobs) {
            if (auto *commit = std::get_if<std::shared_ptr<CommitJob>>(&job)) {
                group.push_back(std::move(*commit));
                continue;
            }
            if (auto *bookkeeping = std::get_if<std::shared_ptr<WorkJob>>(&job)) {
                work.push_back(std::move(*bookkeeping));
                continue;
            }
            // A settlement takes its turn after the commits handed over before it: a client
            // asking about its own commit finds it.
            applyGroup(group);
            settle(std::get<std::shared_ptr<SettleJob>>(std::move(job)));
        }
        applyGroup(group);
        keep(work);
    }
}

namespace {

std::exception_ptr unflushed()
{
    return std::make_exception_ptr(cloud::BackEndException(QStringLiteral("korvaline_server"), QString::fromLatin1(cloud::codes::kUnavailable),
                                                           QStringLiteral("The document store could not be written to disk; nothing is saved until the server restarts.")));
}

} // namespace

void CommitWriter::settle(const std::shared_ptr<SettleJob> &job)
{
    Applied applied;
    applied.settle = job;
    if (broken_) {
        applied.settled.failure = unflushed();
        answer({&applied, 1});
        return;
    }
    if (deferred_)
        applied.number = visible_.fetch_add(1) + 1;
    try {
        applied.settled.committed = engine_->settleCommit(job->account, job->commitId);
    } catch (...) {
        applied.settled.failure = std::current_exception();
    }
    if (deferred_)
        flushAfter(std::move(applied));
    else
        answer({&applied, 1});
}

void CommitWriter::keep(std::vector<std::shared_ptr<WorkJob>> &jobs)
{
    if (jobs.empty())
        return;
    std::exception_ptr failure;
    if (broken_) {
        failure = unflushed();
    } else {
        // One transaction for every run that finished meanwhile.
        std::vector<qint64> finished;
        for (const auto &job : jobs)
            finished.insert(finished.end(), job->finished.begin(), job->finished.end());
        try {
            if (!finished.empty())
                engine_->finishWork(finished);
            for (const auto &job : jobs) {
                for (const qint64 id : job->postponed)
                    engine_->postponeWork(id);
            }
        } catch (...) {
            failure = std::current_exception();
        }
    }
    for (const auto &job : jobs) {
        job->promise.addResult(failure);
        job->promise.finish();
    }
    jobs.clear();
}

void CommitWriter::applyGroup(std::vector<std::shared_ptr<CommitJob>> &group)
{
    if (group.empty())
        return;
    Applied applied;
    applied.jobs = std::move(group);
    group.clear();
    if (broken_) {
        for (const auto &job : applied.jobs)
            job->outcome = cloud::DocumentEngine::CommitOutcome{{}, unflushed()};
        answer({&applied, 1});
        return;
    }
    std::vector<cloud::DocumentEngine::CommitRequest> requests;
    requests.reserve(applied.jobs.size());
    for (const auto &job : applied.jobs)
        requests.push_back(std::move(job->request));
    // Counted before the COMMIT: a reader that finds the group counted it already.
    if (deferred_)
        applied.number = visible_.fetch_add(1) + 1;
    std::vector<cloud::DocumentEngine::CommitOutcome> outcomes;
    try {
        outcomes = engine_->commitGroup(requests);
    } catch (...) {
        outcomes.assign(requests.size(), cloud::DocumentEngine::CommitOutcome{{}, std::current_exception()});
    }
    for (size_t i = outcomes.size(); i < applied.jobs.size(); ++i)
        outcomes.push_back(cloud::DocumentEngine::CommitOutcome{
            {}, std::make_exception_ptr(cloud::BackEndException(QStringLiteral("korvaline_server"), QString::fromLatin1(cloud::codes::kInternal),
                                                                QStringLiteral("The commit was not answered.")))});
    applied.landed = std::any_of(outcomes.begin(), outcomes.end(), [](const auto &o) { return !o.failure && o.result.applied; });
    for (size_t i = 0; i < applied.jobs.size(); ++i)
        applied.jobs[i]->outcome = std::move(outcomes[i]);
    if (deferred_)
        flushAfter(std::move(applied));
    else
        answer({&applied, 1});
}

void CommitWriter::flushAfter(Applied applied)
{
    {
        std::lock_guard lock(flushMutex_);
        toFlush_.push_back(std::move(applied));
    }
    flushWake_.notify_one();
}

void CommitWriter::flushing()
{
    for (;;) {
        std::vector<Applied> batch;
        {
            std::unique_lock lock(flushMutex_);
            flushWake_.wait(lock, [this] { return flushStopping_ || !toFlush_.empty(); });
            if (toFlush_.empty())
                return;
            // Every group whose COMMIT returned while the last flush ran: one flush covers them.
            batch.swap(toFlush_);
        }
        // A batch in which nothing landed wrote nothing to the log (each refused commit rolled
        // back), so there is nothing to flush; it still waited for the flushes before it.
        const bool wrote = std::any_of(batch.begin(), batch.end(), [](const Applied &a) {
            return a.landed || (a.settle && !a.settled.failure);
        });
        std::exception_ptr failure;
        if (broken_) {
            failure = unflushed();
        } else if (wrote) {
            try {
                if (beforeFlush_)
                    beforeFlush_();
                engine_->flushLog();
            } catch (...) {
                failure = std::current_exception();
                broken_ = true;
            }
        }
        if (!failure) {
            std::vector<Waiter> ready;
            {
                std::lock_guard lock(waitersMutex_);
                flushed_ = batch.back().number;
                const auto waiting = std::partition(waiters_.begin(), waiters_.end(), [this](const Waiter &w) { return w.groups > flushed_.load(); });
                std::move(waiting, waiters_.end(), std::back_inserter(ready));
                waiters_.erase(waiting, waiters_.end());
            }
            for (Waiter &waiter : ready)
                QMetaObject::invokeMethod(waiter.context, std::move(waiter.then), Qt::QueuedConnection);
        }
        if (failure) {
            // On disk or not, nobody can tell: none of it is answered as saved.
            for (Applied &applied : batch) {
                for (const auto &job : applied.jobs)
                    job->outcome = cloud::DocumentEngine::CommitOutcome{{}, failure};
                applied.landed = false;
                applied.settled = SettleOutcome{false, failure};
            }
        }
        answer(batch);
    }
}

void CommitWriter::answer(std::span<Applied> batch)
{
    quint64 landed = 0;
    // In the order handed over, by one event for each thread that handed some over, for all the
    // groups at once: each event wakes a thread.
    std::map<QObject *, std::vector<std::shared_ptr<CommitJob>>> byThread;
    for (Applied &applied : batch) {
        if (applied.settle) {
            applied.settle->promise.addResult(std::move(applied.settled));
            applied.settle->promise.finish();
        }
        if (applied.jobs.empty())
            continue;
        if (applied.landed)
            ++landed;
        for (auto &job : applied.jobs)
            byThread[job->answers].push_back(std::move(job));
        applied.jobs.clear();
    }
    // Counted before the answers leave: a connection whose listeners must hold its commit before
    // it is acknowledged waits on its thread for a fan-out that covers this count, so the pushes
    // still go out ahead of the acknowledgements.
    if (landed > 0)
        landed_.fetch_add(landed);
    for (auto &entry : byThread) {
        QMetaObject::invokeMethod(entry.first, [jobs = std::move(entry.second)] {
            for (const auto &job : jobs)
                job->waiting.resume();
        }, Qt::QueuedConnection);
    }
    // After the answers: nothing waits for this to send an answer, and waking the fan-out's
    // thread first would hold every answer back by that wake.
    if (landed > 0 && committed_)
        committed_();
}

} // namespace server
