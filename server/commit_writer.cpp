#include "server/commit_writer.h"

#include <algorithm>

#include "cloud/back_end_exception.h"

#include <QCoroFuture>
#include <QFuture>
#include <QObject>
#include <QPromise>

#include <exception>
#include <map>

namespace server {

namespace {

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

CommitWriter::CommitWriter(std::shared_ptr<cloud::DocumentEngine> engine, std::function<void()> committed)
    : engine_(std::move(engine))
    , committed_(std::move(committed))
{
    thread_ = std::thread([this] { run(); });
}

CommitWriter::~CommitWriter()
{
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    wake_.notify_one();
    thread_.join();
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

void CommitWriter::run()
{
    for (;;) {
        std::deque<Job> jobs;
        {
            std::unique_lock lock(mutex_);
            wake_.wait(lock, [this] { return stopping_ || !queue_.empty(); });
            if (queue_.empty())
                return;
            // Everything that came in while the last group was flushing goes into the next one.
            jobs.swap(queue_);
        }
        std::vector<std::shared_ptr<CommitJob>> group;
        for (Job &job : jobs) {
            if (auto *commit = std::get_if<std::shared_ptr<CommitJob>>(&job)) {
                group.push_back(std::move(*commit));
                continue;
            }
            // A settlement takes its turn after the commits handed over before it: a client
            // asking about its own commit finds it.
            applyGroup(group);
            const std::shared_ptr<SettleJob> settle = std::get<std::shared_ptr<SettleJob>>(std::move(job));
            SettleOutcome outcome;
            try {
                outcome.committed = engine_->settleCommit(settle->account, settle->commitId);
            } catch (...) {
                outcome.failure = std::current_exception();
            }
            settle->promise.addResult(std::move(outcome));
            settle->promise.finish();
        }
        applyGroup(group);
    }
}

void CommitWriter::applyGroup(std::vector<std::shared_ptr<CommitJob>> &group)
{
    if (group.empty())
        return;
    std::vector<cloud::DocumentEngine::CommitRequest> requests;
    requests.reserve(group.size());
    for (const auto &job : group)
        requests.push_back(std::move(job->request));
    std::vector<cloud::DocumentEngine::CommitOutcome> outcomes;
    try {
        outcomes = engine_->commitGroup(requests);
    } catch (...) {
        outcomes.assign(requests.size(), cloud::DocumentEngine::CommitOutcome{{}, std::current_exception()});
    }
    for (size_t i = outcomes.size(); i < group.size(); ++i)
        outcomes.push_back(cloud::DocumentEngine::CommitOutcome{
            {}, std::make_exception_ptr(cloud::BackEndException(QStringLiteral("korvaline_server"), QString::fromLatin1(cloud::codes::kInternal),
                                                                QStringLiteral("The commit was not answered.")))});
    const bool landed = std::any_of(outcomes.begin(), outcomes.end(), [](const auto &o) { return !o.failure && o.result.applied; });
    // Told before the answers: the listeners' pushes then leave ahead of the acknowledgements, so
    // a client whose commit is answered already holds it in its own listeners.
    if (landed && committed_)
        committed_();
    // In the order handed over, by one event for each thread that handed some over.
    std::map<QObject *, std::vector<std::shared_ptr<CommitJob>>> byThread;
    for (size_t i = 0; i < group.size(); ++i) {
        group[i]->outcome = std::move(outcomes[i]);
        byThread[group[i]->answers].push_back(std::move(group[i]));
    }
    group.clear();
    for (auto &entry : byThread) {
        QMetaObject::invokeMethod(entry.first, [jobs = std::move(entry.second)] {
            for (const auto &job : jobs)
                job->waiting.resume();
        }, Qt::QueuedConnection);
    }
}

} // namespace server
