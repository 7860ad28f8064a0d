#include "cloud/functions/embedded_callable_invoker.h"

#include "cloud/accounts/auth_operator.h"
#include "cloud/accounts/backend_clock.h"
#include "cloud/back_end_exception.h"
#include "cloud/documents/document_engine.h"
#include "cloud/documents/document_store.h"
#include "cloud/documents/local_document_backend.h"
#include "cloud/documents/query_snapshot.h"
#include "cloud/documents/write_batch.h"
#include "cloud/functions/call_stamping_engine.h"
#include "cloud/functions/functions_constants.h"
#include "cloud/storage_factory.h"

#include <QCoroFuture>
#include <QCoroTimer>
#include <QDebug>

#include <algorithm>
#include <chrono>
#include <exception>

namespace cloud {

namespace {

[[noreturn]] void fail(const QString &code, const QString &message)
{
    throw BackEndException(QString::fromLatin1(functions::kPlugin), code, message);
}

[[noreturn]] void fail(const char *code, const QString &message)
{
    fail(QString::fromLatin1(code), message);
}

// How a handler's failure reaches its caller: its own verdict as it is, anything else as
// "internal" without its inner details.
CallLedger::Outcome outcomeOf(const std::exception_ptr &failure, const QString &name)
{
    try {
        std::rethrow_exception(failure);
    } catch (const BackEndException &e) {
        return CallLedger::Outcome::failure(e.code(), e.message());
    } catch (const std::exception &e) {
        qDebug().noquote() << QStringLiteral("Function %1 failed: %2").arg(name, QString::fromUtf8(e.what()));
    } catch (...) {
        qDebug().noquote() << QStringLiteral("Function %1 failed").arg(name);
    }
    return CallLedger::Outcome::failure(QString::fromLatin1(codes::kInternal), QStringLiteral("The function \"%1\" failed.").arg(name));
}

CallLedger::Outcome answered(MapValue answer)
{
    return CallLedger::Outcome{std::move(answer), {}, {}};
}

// Made outside the coroutines: GCC 12 mislays brace-initialised aggregates in coroutine frames.
CallableRequest requestFor(const CallerIdentity &caller, MapValue data, DocumentStore store, const DocumentStore &callerStore,
                           std::shared_ptr<SecretBox> secrets, std::shared_ptr<AuthOperator> accounts)
{
    return CallableRequest{caller, std::move(data), std::move(store), callerStore, std::move(secrets), std::move(accounts)};
}

CallLedger::Outcome interrupted()
{
    return CallLedger::Outcome::failure(QString::fromLatin1(codes::kAborted),
                                        QStringLiteral("The server stopped while it ran this call: what the call saved is kept, but its "
                                                       "answer was lost."));
}

// Records of calls nobody will ask about any more go, a page at a time.
QCoro::Task<void> pruneExpired(DocumentStore store)
{
    const qint64 cutoff = BackendClock::nowMs() - CallLedger::kKeepMs;
    QCoro::Task<QuerySnapshot> reading =
        store.collection(QString::fromLatin1(CallLedger::kCollection)).whereLessThan(QStringLiteral("atMs"), cutoff).limit(500).get();
    const QuerySnapshot expired = co_await reading;
    if (expired.docs().empty())
        co_return;
    WriteBatch batch = store.batch();
    for (const DocumentSnapshot &record : expired.docs())
        batch.deleteDocument(record.reference());
    QCoro::Task<> committing = batch.commit();
    co_await committing;
}

// The code and message of the failure to commit the call's record as `kept`, none when it was
// written.
QCoro::Task<std::optional<std::pair<QString, QString>>> putRecord(std::shared_ptr<LocalDocumentBackend> own,
                                                                  std::shared_ptr<CallLedger::Stamp> stamp, CallLedger::Outcome kept)
{
    Mutation finished;
    finished.kind = Mutation::Kind::Set;
    finished.path = stamp->record;
    finished.data = CallLedger::finishedRecord(*stamp, kept, BackendClock::nowMs());
    std::optional<std::pair<QString, QString>> failure;
    try {
        QCoro::Task<> committing = own->commit({finished});
        co_await committing;
    } catch (const BackEndException &e) {
        failure.emplace(e.code(), e.message());
    }
    co_return failure;
}

QCoro::Task<void> record(std::shared_ptr<LocalDocumentBackend> own, std::shared_ptr<CallLedger::Stamp> stamp, CallLedger::Outcome outcome,
                         QString name)
{
    QCoro::Task<std::optional<std::pair<QString, QString>>> putting = putRecord(own, stamp, outcome);
    const std::optional<std::pair<QString, QString>> failed = co_await putting;
    if (!failed)
        co_return;
    if (failed->first != QLatin1String(codes::kInvalidArgument)) {
        // The record stays "running": a retry hears that the answer was lost.
        qDebug().noquote() << QStringLiteral("Function %1: its answer could not be recorded: %2").arg(name, failed->second);
        co_return;
    }
    // An answer larger than a document holds: the retry learns that the call ran.
    QCoro::Task<std::optional<std::pair<QString, QString>>> puttingInstead = putRecord(
        own, stamp, CallLedger::Outcome::failure(QString::fromLatin1(codes::kAborted),
                                                 QStringLiteral("The call ran, but its answer was too large to keep for a repeat of it.")));
    const std::optional<std::pair<QString, QString>> failedAgain = co_await puttingInstead;
    if (failedAgain)
        qDebug().noquote() << QStringLiteral("Function %1: its answer could not be recorded: %2").arg(name, failedAgain->second);
}

// Records the call's outcome, lets expired records go now and then, and only then lets a repeat
// of the call in this process read the record instead of waiting for this run.
QCoro::Task<void> recordThenRelease(std::shared_ptr<LocalDocumentBackend> own, std::shared_ptr<CallLedger> ledger,
                                    std::shared_ptr<CallLedger::Stamp> stamp, CallLedger::Outcome outcome, QString name, QString key)
{
    std::exception_ptr failed;
    try {
        QCoro::Task<void> recording = record(own, stamp, outcome, name);
        co_await recording;
    } catch (...) {
        failed = std::current_exception();
    }
    if (failed)
        qDebug().noquote() << QStringLiteral("Function %1: its answer could not be recorded: %2").arg(name, outcomeOf(failed, name).message);
    ledger->finish(key, outcome);
    if (!ledger->pruneDue())
        co_return;
    std::exception_ptr unpruned;
    try {
        QCoro::Task<void> pruning = pruneExpired(DocumentStore(own));
        co_await pruning;
    } catch (...) {
        unpruned = std::current_exception();
    }
    if (unpruned)
        qDebug().noquote() << QStringLiteral("Function records could not be pruned: %1").arg(outcomeOf(unpruned, name).message);
}

} // namespace

EmbeddedCallableInvoker::EmbeddedCallableInvoker(std::shared_ptr<FunctionRegistry> registry,
                                                 std::shared_ptr<IdentitySource> identity, DocumentStore callerStore,
                                                 std::shared_ptr<AccountStore> accounts, std::shared_ptr<SecretBox> secrets,
                                                 std::shared_ptr<TriggerRegistry> triggers)
    : registry_(std::move(registry))
    , identity_(std::move(identity))
    , callerStore_(std::make_unique<DocumentStore>(std::move(callerStore)))
    , secrets_(std::move(secrets))
    , accounts_(accounts ? std::make_shared<AuthOperator>(std::move(accounts)) : nullptr)
    , triggers_(std::move(triggers))
{
}

EmbeddedCallableInvoker::~EmbeddedCallableInvoker() = default;

void EmbeddedCallableInvoker::setCommitter(LocalDocumentBackend::Committer committer)
{
    committer_ = std::move(committer);
    if (store_)
        store_->setCommitter(committer_);
}

std::shared_ptr<LocalDocumentBackend> EmbeddedCallableInvoker::store()
{
    if (!store_) {
        if (!engine_)
            engine_ = StorageFactory::documentEngine(callerStore_->storageEngine(), callerStore_->databaseFile());
        store_ = std::make_shared<LocalDocumentBackend>(std::make_unique<CallStampingEngine>(engine_, nullptr), nullptr, triggers_);
        if (committer_)
            store_->setCommitter(committer_);
    }
    return store_;
}

namespace {

// A commit of a call's run through the host's committer, with the call's record in it, as
// CallStampingEngine::commit makes one on the engine itself.
QCoro::Task<DocumentEngine::CommitOutcome> stampedCommit(LocalDocumentBackend::Committer through, std::shared_ptr<CallLedger::Stamp> stamp,
                                                         std::shared_ptr<DocumentEngine> engine, DocumentEngine::CommitRequest request)
{
    const bool writes = !request.mutations.empty();
    if (writes)
        request.mutations = CallStampingEngine::stamped(request.mutations, *stamp);
    QCoro::Task<DocumentEngine::CommitOutcome> applying = through(std::move(request));
    DocumentEngine::CommitOutcome outcome = co_await applying;
    if (!writes)
        co_return outcome;
    if (!outcome.failure)
        stamp->owned = true;
    else
        outcome.failure = CallStampingEngine::refusal(*engine, *stamp, outcome.failure);
    co_return outcome;
}

} // namespace

QCoro::Task<MapValue> EmbeddedCallableInvoker::invoke(QString name, MapValue data, QString callId)
{
    QCoro::Task<Answer> invoking = invokeMarked(std::move(name), std::move(data), std::move(callId));
    Answer answer = co_await invoking;
    co_return std::move(answer.data);
}

EmbeddedCallableInvoker::Settled EmbeddedCallableInvoker::settled(CallLedger::Outcome outcome, std::optional<quint64> readMark) const
{
    if (!readMark && readMark_)
        readMark = readMark_();
    return Settled{std::move(outcome), readMark};
}

QCoro::Task<EmbeddedCallableInvoker::Answer> EmbeddedCallableInvoker::invokeMarked(QString name, MapValue data, QString callId)
{
    const std::optional<CallerIdentity> caller = identity_ ? identity_->currentCaller() : std::nullopt;
    if (!caller)
        fail(codes::kUnauthenticated, QStringLiteral("The function must be called while signed in."));
    const std::optional<FunctionRegistry::Callable> handler = registry_->find(name);
    if (!handler)
        fail(codes::kNotFound, QStringLiteral("No function named \"%1\".").arg(name));
    if (callId.isEmpty() || callId.size() > CallLedger::kMaxCallIdLength)
        fail(codes::kInvalidArgument, QStringLiteral("A call id has 1 to %1 characters.").arg(CallLedger::kMaxCallIdLength));

    const std::shared_ptr<CallLedger> ledger = registry_->calls();
    const QString key = store()->location() + QLatin1Char('\n') + caller->uid + QLatin1Char('\n') + callId;
    CallLedger::Outcome outcome;
    // Taken once the call is over where the outcome brings none.
    std::optional<quint64> readMark;
    if (std::optional<QFuture<CallLedger::Outcome>> underWay = ledger->join(key)) {
        // The same call is running here (its first attempt, whose answer its caller never got):
        // this one waits for its answer instead of running it again.
        QFuture<CallLedger::Outcome> running = *underWay;
        outcome = co_await running;
    } else {
        std::exception_ptr broken;
        // Left to the run that records the call, once its record is in.
        bool released = false;
        try {
            QCoro::Task<Settled> settling = settle(*handler, *caller, name, std::move(data), callId, key);
            Settled done = co_await settling;
            outcome = std::move(done.outcome);
            readMark = done.readMark;
            released = done.released;
        } catch (...) {
            // The store could not say (or keep) what became of the call: nothing is recorded, and
            // the next attempt asks again.
            broken = std::current_exception();
        }
        if (broken)
            outcome = outcomeOf(broken, name);
        if (!released)
            ledger->finish(key, outcome);
    }
    if (!outcome.answer)
        fail(outcome.code, outcome.message);
    Settled answered = settled(std::move(outcome), readMark);
    Answer answer;
    answer.data = std::move(*answered.outcome.answer);
    answer.readMark = answered.readMark;
    co_return answer;
}

QCoro::Task<EmbeddedCallableInvoker::Settled> EmbeddedCallableInvoker::settle(FunctionRegistry::Callable handler, CallerIdentity caller, QString name,
                                                                 MapValue data, QString callId, QString key)
{
    const ResourcePath path = CallLedger::recordPath(caller.uid, callId);
    const std::shared_ptr<LocalDocumentBackend> own = store();
    if (const std::optional<StoredDocument> existing = own->getDocumentNow(path)) {
        if (existing->fields.count(QStringLiteral("name")) == 0 || existing->fields.at(QStringLiteral("name")) != Value(name))
            co_return settled(CallLedger::Outcome::failure(QString::fromLatin1(codes::kInvalidArgument),
                                                           QStringLiteral("The call id %1 names another call.").arg(callId)));
        QCoro::Task<CallLedger::Outcome> awaiting = awaitRecordedRun(path, name);
        const CallLedger::Outcome recorded = co_await awaiting;
        co_return settled(recorded);
    }
    // The call's own handle: its commits carry the call's record, the trigger runs they start
    // go through the invoker's handle.
    const std::shared_ptr<CallLedger::Stamp> stamp = registry_->calls()->newRun(caller.uid, callId, name);
    auto callStore = std::make_shared<LocalDocumentBackend>(std::make_unique<CallStampingEngine>(engine_, stamp), nullptr, triggers_);
    callStore->runTriggersThrough(own);
    if (committer_) {
        callStore->setCommitter([through = committer_, stamp, engine = engine_](DocumentEngine::CommitRequest request) {
            return stampedCommit(through, stamp, engine, std::move(request));
        });
    }
    std::optional<DocumentStore> asCaller;
    if (callerHandles_) {
        std::shared_ptr<LocalDocumentBackend> handle = callerHandles_(caller);
        handle->runTriggersThrough(own);
        asCaller.emplace(std::move(handle));
    }
    QCoro::Task<Settled> running =
        runOnce(std::move(handler), requestFor(caller, std::move(data), DocumentStore(callStore), asCaller ? *asCaller : *callerStore_, secrets_, accounts_),
                stamp, name, std::move(key));
    Settled outcome = co_await running;
    co_return outcome;
}

QCoro::Task<EmbeddedCallableInvoker::Settled> EmbeddedCallableInvoker::runOnce(FunctionRegistry::Callable handler, CallableRequest request,
                                                                  std::shared_ptr<CallLedger::Stamp> stamp, QString name, QString key)
{
    std::exception_ptr failure;
    MapValue answer;
    try {
        answer = co_await handler(std::move(request));
    } catch (...) {
        failure = std::current_exception();
    }
    if (stamp->lost) {
        // Another run of the same call (on another server) saved first: its answer is this one's.
        QCoro::Task<CallLedger::Outcome> awaiting = awaitRecordedRun(stamp->record, name);
        const CallLedger::Outcome theirs = co_await awaiting;
        co_return settled(theirs);
    }
    // The handler read all it answers by now; its record, handed over below, comes in a later
    // commit than any it could have read.
    const std::optional<quint64> readMark = readMark_ ? std::optional<quint64>(readMark_()) : std::nullopt;
    const CallLedger::Outcome outcome = failure ? outcomeOf(failure, name) : answered(std::move(answer));
    Settled done = settled(outcome, readMark);
    if (stamp->owned) {
        // The call's writes are in (on disk, where the host answers commits so): the answer need
        // not wait for its record's turn. Should the server stop before the record is in, a
        // repeat hears that the answer was lost, as it would had the answer not reached its
        // caller; a repeat in this process meanwhile waits for this run, which is under way
        // until the record is in. Not awaited: the task goes on by itself once this one returns.
        QCoro::Task<void> recording = recordThenRelease(store(), registry_->calls(), stamp, outcome, name, std::move(key));
        done.released = true;
    }
    co_return done;
}

QCoro::Task<CallLedger::Outcome> EmbeddedCallableInvoker::awaitRecordedRun(ResourcePath record, QString name)
{
    const std::shared_ptr<LocalDocumentBackend> own = store();
    const bool shared = own->engine().workLeaseMs() > 0;
    auto pause = std::chrono::milliseconds(50);
    for (;;) {
        const std::optional<StoredDocument> stored = own->getDocumentNow(record);
        if (!stored)
            co_return interrupted();
        const DocumentSnapshot snapshot(nullptr, record, std::make_shared<const StoredDocument>(*stored));
        if (const std::optional<CallLedger::Outcome> done = CallLedger::outcomeOf(snapshot))
            co_return *done;
        if (!registry_->calls()->runMayAnswer(snapshot, shared, BackendClock::nowMs())) {
            qDebug().noquote() << QStringLiteral("Function %1: a call found running with nobody behind it answers \"aborted\"").arg(name);
            co_return interrupted();
        }
        // Another server runs it: its record says when it has answered.
        co_await QCoro::sleepFor(pause);
        pause = std::min(pause * 2, std::chrono::milliseconds(1000));
    }
}

} // namespace cloud
