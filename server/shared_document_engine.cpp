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

void SharedDocumentEngine::commit(const std::vector<cloud::Mutation> &mutations, const QString &caller, const CommitGuard &guard)
{
    engine_->commit(mutations, caller, guard);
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

void SharedDocumentEngine::setReadBudget(qint64 milliseconds)
{
    engine_->setReadBudget(milliseconds);
}

void SharedDocumentEngine::interrupt()
{
    engine_->interrupt();
}

} // namespace server
