#pragma once

#include "cloud/documents/document_engine.h"

#include <functional>
#include <memory>

namespace server {

// One connection's view of the server's single engine. Every connection's LocalDocumentBackend owns
// one of these, so all of them read and commit through the same database connection.
//
// The server, not each connection, watches for commits made beside it (by the back end's
// functions on their own handle): a connection asking the engine itself would take the news
// from all the others. So a connection hears of every commit from the server's change feed and
// never reports external changes here.
class SharedDocumentEngine final : public cloud::DocumentEngine {
public:
    explicit SharedDocumentEngine(std::shared_ptr<cloud::DocumentEngine> engine);

    QString location() const override;
    QString engineName() const override;
    void read(const std::function<void(Reader &)> &work) override;
    CommitResult commit(const std::vector<cloud::Mutation> &mutations, const QString &caller, const CommitGuard &guard,
                        const QString &commitId = {}) override;
    bool settleCommit(const QString &account, const QString &commitId) override;
    std::vector<OutboxEntry> pendingWork() override;
    void finishWork(const std::vector<qint64> &ids) override;
    void postponeWork(qint64 id) override;
    qint64 latestSequence() override;
    ChangeSet changesSince(qint64 sequence) override;
    bool hasExternalChanges() override;
    void setReadBudget(qint64 milliseconds) override;
    void interrupt() override;

private:
    std::shared_ptr<cloud::DocumentEngine> engine_;
};

} // namespace server
