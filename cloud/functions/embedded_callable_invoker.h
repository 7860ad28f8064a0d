#pragma once

#include "cloud/caller_identity.h"
#include "cloud/cloud_export.h"
#include "cloud/documents/local_document_backend.h"
#include "cloud/functions/call_ledger.h"
#include "cloud/functions/callable_invoker.h"
#include "cloud/functions/function_registry.h"
#include "cloud/functions/secret_box.h"
#include "cloud/functions/trigger_registry.h"

#include <functional>
#include <memory>
#include <optional>
#include <utility>

namespace cloud {

class AuthOperator;
class AccountStore;
class DocumentEngine;
class DocumentStore;
class LocalDocumentBackend;

// Runs callables in this process, on the back end's own store: the caller is the account that
// `identity` names at the moment of the call ("unauthenticated" without one), an unknown name
// fails "not-found". `callerStore` is the app's store, which applies the rules to that account.
// The store handle without rules is opened on first use, on the calling thread, and kept; the
// calls commit on it themselves, not through a host's writer, as each commit carries its call's
// record.
// `accounts` is the account store that handlers reach through the request's operator, `secrets`
// the box of the firms' secrets of the deployment.
//
// Every call runs once under its id, as the registry's CallLedger keeps it: each call's handler
// writes through a store of its own that records the call with every commit it makes.
class KORVALINE_CLOUD_EXPORT EmbeddedCallableInvoker : public CallableInvoker {
public:
    EmbeddedCallableInvoker(std::shared_ptr<FunctionRegistry> registry, std::shared_ptr<IdentitySource> identity,
                            DocumentStore callerStore, std::shared_ptr<AccountStore> accounts, std::shared_ptr<SecretBox> secrets,
                            std::shared_ptr<TriggerRegistry> triggers = nullptr);
    ~EmbeddedCallableInvoker() override;

    QCoro::Task<MapValue> invoke(QString name, MapValue data, QString callId) override;

    // A call's answer, with how far the host's count of readable commits (setReadMark) had come
    // once the answer was settled: everything the answer rests on was read by then. None where
    // the host counts nothing, or where the answer is another run's.
    struct Answer {
        MapValue data;
        std::optional<quint64> readMark;
    };
    // invoke(), with the count of its answer. A call that wrote took that count once its writes
    // were answered, before it handed its record over, so a host whose commits are answered once
    // on disk need not hold the answer for the record (which a repeat of the call in this process
    // waits for).
    QCoro::Task<Answer> invokeMarked(QString name, MapValue data, QString callId);
    // The host's count of the commits a read may see, rising only (the server's writer counts the
    // groups whose COMMIT another handle may read before they are on disk).
    void setReadMark(std::function<quint64()> mark) { readMark_ = std::move(mark); }

    // Where the calls' commits (their writes with the call's record, and the record of the
    // answer) are applied: the server's writer, in its groups, like its clients' commits. Unset,
    // each commits at once on the calling thread.
    void setCommitter(LocalDocumentBackend::Committer committer);
    // The engine the calls read (and, without a committer, commit) through: one the host keeps
    // open on this thread already, instead of one opened for this invoker at its first call
    // (which costs a connection and its checks per client). Set before the first call.
    void useEngine(std::shared_ptr<DocumentEngine> engine) { engine_ = std::move(engine); }
    // The handle a call's handler reads as its caller through, judging every read as the caller
    // found when the call began: where asking the identity again costs a trip to the accounts at
    // each read (the server on PostgreSQL storage), the host hands one out per call. Unset, the
    // handler reads through the caller's own store, which asks at every read.
    // The handle's trigger runs go through the invoker's own rule-free handle, as the call's do.
    using CallerHandles = std::function<std::shared_ptr<LocalDocumentBackend>(const CallerIdentity &caller)>;
    void setCallerHandles(CallerHandles handles) { callerHandles_ = std::move(handles); }

private:
    // An outcome with the read mark it rests on (none: taken once the call is over).
    struct Settled {
        CallLedger::Outcome outcome;
        std::optional<quint64> readMark;
        // The run's record is on its way, and the ledger lets the call go once it is in.
        bool released = false;
    };

    // `outcome` resting on `readMark`, or on the mark now when it has none.
    Settled settled(CallLedger::Outcome outcome, std::optional<quint64> readMark = std::nullopt) const;
    // The rule-free handle on the back end's store, on which the calls' own handles are made.
    std::shared_ptr<LocalDocumentBackend> store();
    // The call's outcome: the first one's when it ran before, else this run's.
    // `key` names the call in the ledger.
    QCoro::Task<Settled> settle(FunctionRegistry::Callable handler, CallerIdentity caller, QString name, MapValue data,
                                            QString callId, QString key);
    QCoro::Task<Settled> runOnce(FunctionRegistry::Callable handler, CallableRequest request, std::shared_ptr<CallLedger::Stamp> stamp,
                                             QString name, QString key);
    // The outcome of a run that holds the call's record: its answer once it gives one, "aborted"
    // once it cannot any more.
    QCoro::Task<CallLedger::Outcome> awaitRecordedRun(ResourcePath record, QString name);

    std::shared_ptr<FunctionRegistry> registry_;
    std::shared_ptr<IdentitySource> identity_;
    std::unique_ptr<DocumentStore> callerStore_;
    std::shared_ptr<SecretBox> secrets_;
    std::shared_ptr<AuthOperator> accounts_;
    std::shared_ptr<DocumentEngine> engine_;
    std::shared_ptr<LocalDocumentBackend> store_;
    LocalDocumentBackend::Committer committer_;
    CallerHandles callerHandles_;
    std::function<quint64()> readMark_;
    // A callable's writes start the back end's triggers like anyone's.
    std::shared_ptr<TriggerRegistry> triggers_;
};

} // namespace cloud
