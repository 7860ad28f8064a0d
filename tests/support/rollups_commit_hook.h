/*
 * Wraps a document engine and forwards every call to it, adding behaviour only in the commit path.
 * There the mutations are scanned first, a callback runs if they set a rollup document, and then
 * the same arguments go to the wrapped engine. The wrapper keeps no state of its own between
 * calls, so results and errors come from the wrapped engine.
 */
#pragma once

#include "cloud/documents/document_engine.h"
#include "cloud/documents/mutation.h"

#include <algorithm>
#include <functional>
#include <memory>
#include <utility>

namespace testsupport {

// A store's engine that runs `beforeRollups` before each commit writing a firm's rollups, then
// commits: a rebuild held where it has read and computed and is about to write, while another
// server or handle writes first.
class RollupsCommitHookEngine final : public cloud::DocumentEngine {
public:
    RollupsCommitHookEngine(std::unique_ptr<cloud::DocumentEngine> engine, std::function<void()> beforeRollups)
        : engine_(std::move(engine))
        , beforeRollups_(std::move(beforeRollups))
    {
    }

    QString location() const override { return engine_->location(); }
    QString engineName() const override { return engine_->engineName(); }
    void read(const std::function<void(Reader &)> &work) override { engine_->read(work); }
    CommitResult commit(const std::vector<cloud::Mutation> &mutations, const QString &caller, const CommitGuard &guard,
                        const QString &commitId = {}) override
    {
        // Only a Set counts, and the slashes demand a whole inner path segment:
        // "a/b/report_rollups/d" matches, "a/b/old_report_rollups/d" does not. An empty batch
        // gives false.
        const bool rollups = std::any_of(mutations.begin(), mutations.end(), [](const cloud::Mutation &m) {
            return m.kind == cloud::Mutation::Kind::Set && m.path.toString().contains(QStringLiteral("/report_rollups/"));
        });
        // Runs synchronously, before the wrapped engine sees the mutations or the guard, so
        // whatever the callback writes elsewhere lands first. An empty callback would throw
        // std::bad_function_call here, and nothing would be committed.
        if (rollups)
            beforeRollups_();
        return engine_->commit(mutations, caller, guard, commitId);
    }
    bool settleCommit(const QString &account, const QString &commitId) override { return engine_->settleCommit(account, commitId); }
    std::vector<OutboxEntry> pendingWork() override { return engine_->pendingWork(); }
    void finishWork(const std::vector<qint64> &ids) override { engine_->finishWork(ids); }
    void postponeWork(qint64 id) override { engine_->postponeWork(id); }
    qint64 workLeaseMs() const override { return engine_->workLeaseMs(); }
    qint64 latestSequence() override { return engine_->latestSequence(); }
    ChangeSet changesSince(qint64 sequence) override { return engine_->changesSince(sequence); }
    bool hasExternalChanges() override { return engine_->hasExternalChanges(); }
    void setReadBudget(qint64 milliseconds) override { engine_->setReadBudget(milliseconds); }
    void interrupt() override { engine_->interrupt(); }

private:
    // Owned solely by this wrapper, so the wrapped engine is destroyed with it.
    std::unique_ptr<cloud::DocumentEngine> engine_;
    std::function<void()> beforeRollups_;
};

} // namespace testsupport
