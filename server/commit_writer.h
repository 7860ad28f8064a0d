#pragma once

#include "cloud/documents/document_engine.h"

#include <QCoroTask>
#include <QString>

#include <condition_variable>
#include <coroutine>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <variant>

namespace server {

// The one thread that writes the clients' commits, on a database connection of its own. It takes
// every commit waiting and applies them together (DocumentEngine::commitGroup): one durable flush
// for the group instead of one per commit, and the connections' thread goes on serving reads,
// listeners and other clients while the disk flushes. Each commit is answered once the group is
// on disk; the commits are applied in the order they were handed over.
class CommitWriter {
public:
    // `committed` runs on the writer's thread after each group in which a commit landed, once
    // per group.
    CommitWriter(std::shared_ptr<cloud::DocumentEngine> engine, std::function<void()> committed);
    // The commits and settlements handed over so far are still applied and answered; then the
    // thread ends.
    ~CommitWriter();

    // Applies `request` in the next group and resumes the awaiting coroutine on its own thread
    // with how it ended. Never throws.
    QCoro::Task<cloud::DocumentEngine::CommitOutcome> commit(cloud::DocumentEngine::CommitRequest request);
    // DocumentEngine::settleCommit, in its turn between the groups: it writes as well.
    QCoro::Task<bool> settleCommit(QString account, QString commitId);

private:
    struct CommitJob;
    struct SettleJob;
    class Handover;
    using Job = std::variant<std::shared_ptr<CommitJob>, std::shared_ptr<SettleJob>>;

    void enqueue(Job job);
    void run();
    void applyGroup(std::vector<std::shared_ptr<CommitJob>> &group);

    std::shared_ptr<cloud::DocumentEngine> engine_;
    std::function<void()> committed_;
    std::mutex mutex_;
    std::condition_variable wake_;
    std::deque<Job> queue_;
    bool stopping_ = false;
    std::thread thread_;
};

} // namespace server
