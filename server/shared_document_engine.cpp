/*
 * Forwards a connection's engine calls to the one engine behind a shared pointer, adding no lock,
 * cache or state of its own. What the shared engine returns goes back unchanged, and its
 * exceptions pass through. The exception is hasExternalChanges(), which answers by itself so that
 * the shared engine is not asked.
 */
#include "server/shared_document_engine.h"

namespace server {

SharedDocumentEngine::SharedDocumentEngine(std::shared_ptr<cloud::DocumentEngine> engine)
    : engine_(std::move(engine))
{
}

QString SharedDocumentEngine::location() const
{
    return engine_->location();
}

QString SharedDocumentEngine::engineName() const
{
    return engine_->engineName();
}

void SharedDocumentEngine::read(const std::function<void(Reader &)> &work)
{
    engine_->read(work);
}

cloud::DocumentEngine::CommitResult SharedDocumentEngine::commit(const std::vector<cloud::Mutation> &mutations, const QString &caller,
                                                                 const CommitGuard &guard, const QString &commitId)
{
    return engine_->commit(mutations, caller, guard, commitId);
}

bool SharedDocumentEngine::settleCommit(const QString &account, const QString &commitId)
{
    return engine_->settleCommit(account, commitId);
}

std::vector<cloud::DocumentEngine::OutboxEntry> SharedDocumentEngine::pendingWork()
{
    return engine_->pendingWork();
}

void SharedDocumentEngine::finishWork(const std::vector<qint64> &ids)
{
    engine_->finishWork(ids);
}

void SharedDocumentEngine::postponeWork(qint64 id)
{
    engine_->postponeWork(id);
}

qint64 SharedDocumentEngine::latestSequence()
{
    return engine_->latestSequence();
}

cloud::DocumentEngine::ChangeSet SharedDocumentEngine::changesSince(qint64 sequence)
{
    return engine_->changesSince(sequence);
}

bool SharedDocumentEngine::hasExternalChanges()
{
    return false;
}

// The budget is set on the shared engine, not kept per connection, so it counts for whoever reads
// through that engine next.
void SharedDocumentEngine::setReadBudget(qint64 milliseconds)
{
    engine_->setReadBudget(milliseconds);
}

// This too reaches the shared engine itself: nothing here narrows it to the work of the connection
// that called.
void SharedDocumentEngine::interrupt()
{
    engine_->interrupt();
}

} // namespace server
