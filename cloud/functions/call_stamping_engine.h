#pragma once

#include "cloud/documents/document_engine.h"
#include "cloud/functions/call_ledger.h"

#include <memory>

namespace cloud {

// The store a callable's handler writes through while it runs one call: the back end's own engine
// (shared with the invoker's other calls), with the call's record written in every commit the
// run makes (CallLedger::Stamp). Without a stamp it only passes everything on.
class CallStampingEngine final : public DocumentEngine {
public:
    CallStampingEngine(std::shared_ptr<DocumentEngine> engine, std::shared_ptr<CallLedger::Stamp> stamp);

    QString location() const override;
    QString engineName() const override;
    void read(const std::function<void(Reader &)> &work) override;
    // Fails "failed-precondition" without writing anything when another run of the same call
    // created its record first; the stamp then says so.
    CommitResult commit(const std::vector<Mutation> &mutations, const QString &caller, const CommitGuard &guard,
                        const QString &commitId = {}) override;
    bool settleCommit(const QString &account, const QString &commitId) override;
    std::vector<OutboxEntry> pendingWork() override;
    void finishWork(const std::vector<qint64> &ids) override;
    void postponeWork(qint64 id) override;
    qint64 workLeaseMs() const override;
    qint64 latestSequence() override;
    ChangeSet changesSince(qint64 sequence) override;
    bool hasExternalChanges() override;
    int changeNotificationSocket() override;
    void setReadBudget(qint64 milliseconds) override;
    void interrupt() override;

    // `mutations` with the call's record, as every commit of the run writes them.
    static std::vector<Mutation> stamped(const std::vector<Mutation> &mutations, const CallLedger::Stamp &stamp);
    // What a refused commit of the run throws: `failure` itself, unless another run of the same
    // call created the record first (read through `engine`): the stamp then says so.
    static std::exception_ptr refusal(DocumentEngine &engine, CallLedger::Stamp &stamp, std::exception_ptr failure);

private:
    std::shared_ptr<DocumentEngine> engine_;
    std::shared_ptr<CallLedger::Stamp> stamp_;
};

} // namespace cloud
