/*
 * Collects writes as mutations in call order and hands them to the back end in one commit. Each
 * writing method checks ensureOpen() first and returns the batch itself so that calls can be
 * chained; commit() closes the batch for good.
 */
#include "cloud/documents/write_batch.h"

#include "cloud/documents/document_backend.h"
#include "cloud/documents/document_constants.h"
#include "cloud/documents/mutation_factory.h"

namespace cloud {

WriteBatch::WriteBatch(std::shared_ptr<DocumentBackend> client)
    : client_(std::move(client))
{
}

void WriteBatch::ensureOpen() const
{
    if (committed_) {
        throw BackEndException(documents::kPlugin, codes::kFailedPrecondition,
                                QStringLiteral("A write batch can no longer be used after commit() has been called."));
    }
}

WriteBatch &WriteBatch::set(const DocumentReference &document, MapValue data, const SetOptions &options)
{
    ensureOpen();
    mutations_.push_back(MutationFactory::set(document.resourcePath(), std::move(data), options));
    return *this;
}

WriteBatch &WriteBatch::update(const DocumentReference &document, const MapValue &fields)
{
    ensureOpen();
    mutations_.push_back(MutationFactory::update(document.resourcePath(), fields));
    return *this;
}

WriteBatch &WriteBatch::update(const DocumentReference &document, std::vector<std::pair<FieldPath, Value>> fields)
{
    ensureOpen();
    mutations_.push_back(MutationFactory::update(document.resourcePath(), std::move(fields)));
    return *this;
}

WriteBatch &WriteBatch::deleteDocument(const DocumentReference &document)
{
    ensureOpen();
    mutations_.push_back(MutationFactory::remove(document.resourcePath()));
    return *this;
}

QCoro::Task<> WriteBatch::commit()
{
    ensureOpen();
    // Set before the coroutine can suspend, so a write or second commit made while this one runs
    // is refused. It stays set even if the commit fails.
    committed_ = true;
    // These locals live in the coroutine frame, so after a suspension the batch object is no
    // longer needed. Moving the list out also makes size() return 0.
    const std::shared_ptr<DocumentBackend> client = client_;
    const std::vector<Mutation> mutations = std::move(mutations_);
    co_await client->commit(mutations);
}

} // namespace cloud
