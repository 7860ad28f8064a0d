/*
 * Gathers the reads and writes of one attempt and hands them to the backend as a single commit. A
 * read goes to the backend at once and leaves behind the version it saw, while a write is only
 * queued. At the end the versions become Verify mutations placed ahead of the queued writes.
 */
#include "cloud/documents/transaction.h"

#include "cloud/documents/document_backend.h"
#include "cloud/documents/document_constants.h"
#include "cloud/documents/mutation_factory.h"

namespace cloud {

Transaction::Transaction(std::shared_ptr<DocumentBackend> client)
    : client_(std::move(client))
{
}

QCoro::Task<DocumentSnapshot> Transaction::get(const DocumentReference &document)
{
    if (!writes_.empty()) {
        throw BackEndException(documents::kPlugin, codes::kInvalidArgument,
                                QStringLiteral("A transaction must do all its reads before its writes."));
    }
    const std::shared_ptr<DocumentBackend> client = client_;
    const ResourcePath path = document.resourcePath();
    std::optional<StoredDocument> doc = co_await client->getDocument(path);
    // A missing document counts as version 0, so its absence is recorded and verified like any
    // other read.
    const qint64 version = doc ? doc->version : 0;
    // Reading a path twice must give the same version: 3 first and 4 later means the two snapshots
    // disagree, so the attempt aborts here without waiting for the commit.
    const auto seen = readVersions_.find(path);
    if (seen != readVersions_.end() && seen->second != version) {
        throw BackEndException(documents::kPlugin, codes::kAborted,
                                QStringLiteral("The document %1 changed while the transaction was reading.").arg(path.toString()));
    }
    readVersions_[path] = version;
    co_return DocumentSnapshot(client, path, doc ? std::make_shared<const StoredDocument>(std::move(*doc)) : nullptr);
}

Transaction &Transaction::set(const DocumentReference &document, MapValue data, const SetOptions &options)
{
    writes_.push_back(MutationFactory::set(document.resourcePath(), std::move(data), options));
    return *this;
}

Transaction &Transaction::update(const DocumentReference &document, const MapValue &fields)
{
    writes_.push_back(MutationFactory::update(document.resourcePath(), fields));
    return *this;
}

Transaction &Transaction::update(const DocumentReference &document, std::vector<std::pair<FieldPath, Value>> fields)
{
    writes_.push_back(MutationFactory::update(document.resourcePath(), std::move(fields)));
    return *this;
}

Transaction &Transaction::deleteDocument(const DocumentReference &document)
{
    writes_.push_back(MutationFactory::remove(document.resourcePath()));
    return *this;
}

QCoro::Task<> Transaction::commit()
{
    std::vector<Mutation> mutations;
    mutations.reserve(readVersions_.size() + writes_.size());
    for (const auto &[path, version] : readVersions_) {
        Mutation verify;
        verify.kind = Mutation::Kind::Verify;
        verify.path = path;
        verify.expectedVersion = version;
        mutations.push_back(std::move(verify));
    }
    // Copied rather than moved, so writes_ still answers the check below and get() goes on
    // refusing reads. Call order is kept, which matters when two writes touch the same document.
    for (const Mutation &write : writes_)
        mutations.push_back(write);
    if (writes_.empty())
        co_return; // a read-only transaction has nothing to commit
    const std::shared_ptr<DocumentBackend> client = client_;
    co_await client->commit(std::move(mutations));
}

} // namespace cloud
