/*
 * Wraps an engine so that a commit with mutations also writes the call's record in the same
 * transaction; the other operations go straight through. commit() extends the list with stamped(),
 * marks the stamp owned once the engine returns, and lets refusal() choose the error when it
 * throws. The stamp's owned flag decides whether the next commit creates the record or renews it,
 * so a run's first commit must end before its next begins. Both helpers are static, so a host's
 * own committer can follow the same steps.
 */
#include "cloud/functions/call_stamping_engine.h"

#include "cloud/accounts/backend_clock.h"
#include "cloud/functions/functions_constants.h"

namespace cloud {

CallStampingEngine::CallStampingEngine(std::shared_ptr<DocumentEngine> engine, std::shared_ptr<CallLedger::Stamp> stamp)
    : engine_(std::move(engine))
    , stamp_(std::move(stamp))
{
}

QString CallStampingEngine::location() const
{
    return engine_->location();
}

QString CallStampingEngine::engineName() const
{
    return engine_->engineName();
}

void CallStampingEngine::read(const std::function<void(Reader &)> &work)
{
    engine_->read(work);
}

std::vector<Mutation> CallStampingEngine::stamped(const std::vector<Mutation> &mutations, const CallLedger::Stamp &stamp)
{
    // The record's mutations go last: two mutations become four in the run's first commit and
    // three in later ones.
    std::vector<Mutation> stamped = mutations;
    for (Mutation &mutation : stamp.mutations(BackendClock::nowMs()))
        stamped.push_back(std::move(mutation));
    return stamped;
}

std::exception_ptr CallStampingEngine::refusal(DocumentEngine &engine, CallLedger::Stamp &stamp, std::exception_ptr failure)
{
    // Once owned, the record is there because of this run, and finding it below would wrongly
    // blame another.
    if (stamp.owned)
        return failure;
    // A refused first commit: the call's own conflict, or another run that holds the record.
    bool taken = false;
    engine.read([&](Reader &reader) {
        const std::optional<StoredDocument> record = reader.get(stamp.record);
        taken = record.has_value();
    });
    if (!taken)
        return failure;
    // The invoker's runOnce() reads this flag after the handler ends and answers with the other
    // run's outcome, whatever the handler made of the exception.
    stamp.lost = true;
    // Not "aborted": a transaction would only try again and meet the same record.
    return std::make_exception_ptr(BackEndException(QString::fromLatin1(functions::kPlugin), QString::fromLatin1(codes::kFailedPrecondition),
                                                    QStringLiteral("Another run of this call is saving it.")));
}

DocumentEngine::CommitResult CallStampingEngine::commit(const std::vector<Mutation> &mutations, const QString &caller,
                                                        const CommitGuard &guard, const QString &commitId)
{
    // An empty commit goes on unstamped, so a call that writes nothing leaves no record.
    if (!stamp_ || mutations.empty())
        return engine_->commit(mutations, caller, guard, commitId);
    std::exception_ptr failure;
    try {
        CommitResult result = engine_->commit(stamped(mutations, *stamp_), caller, guard, commitId);
        // Set only after the engine has returned: set earlier, a retry after a refused first
        // commit would try to renew a record that was never created.
        stamp_->owned = true;
        return result;
    } catch (const BackEndException &) {
        failure = std::current_exception();
    }
    std::rethrow_exception(refusal(*engine_, *stamp_, failure));
}

bool CallStampingEngine::settleCommit(const QString &account, const QString &commitId)
{
    return engine_->settleCommit(account, commitId);
}

std::vector<DocumentEngine::OutboxEntry> CallStampingEngine::pendingWork()
{
    return engine_->pendingWork();
}

void CallStampingEngine::finishWork(const std::vector<qint64> &ids)
{
    engine_->finishWork(ids);
}

void CallStampingEngine::postponeWork(qint64 id)
{
    engine_->postponeWork(id);
}

qint64 CallStampingEngine::workLeaseMs() const
{
    return engine_->workLeaseMs();
}

qint64 CallStampingEngine::latestSequence()
{
    return engine_->latestSequence();
}

DocumentEngine::ChangeSet CallStampingEngine::changesSince(qint64 sequence)
{
    return engine_->changesSince(sequence);
}

bool CallStampingEngine::hasExternalChanges()
{
    return engine_->hasExternalChanges();
}

int CallStampingEngine::changeNotificationSocket()
{
    return engine_->changeNotificationSocket();
}

void CallStampingEngine::setReadBudget(qint64 milliseconds)
{
    engine_->setReadBudget(milliseconds);
}

void CallStampingEngine::interrupt()
{
    engine_->interrupt();
}

} // namespace cloud
