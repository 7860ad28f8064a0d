/*
 * Binds one document path to a shared backend and turns calls on it into backend reads, commits
 * and watches. Set, update and delete take the same route: one mutation from MutationFactory,
 * alone in a vector, handed to commit. Reads and watch events travel the other way, each stored
 * document being wrapped in a DocumentSnapshot, with a null pointer when there is none.
 */
#include "cloud/documents/document_reference.h"

#include "cloud/documents/document_backend.h"
#include "cloud/documents/mutation_factory.h"

namespace cloud {

DocumentReference::DocumentReference(std::shared_ptr<DocumentBackend> client, ResourcePath path)
    : client_(std::move(client))
    , path_(std::move(path))
{
}

CollectionReference DocumentReference::parent() const
{
    return CollectionReference(client_, path_.parent());
}

CollectionReference DocumentReference::collection(const QString &id) const
{
    return CollectionReference(client_, path_.child(id));
}

QCoro::Task<DocumentSnapshot> DocumentReference::get(GetOptions) const
{
    // Both members are copied before the first co_await because the coroutine holds only `this`:
    // in `store.doc(p).get()` the reference is a temporary that may be gone when the read resumes.
    const std::shared_ptr<DocumentBackend> client = client_;
    const ResourcePath path = path_;
    std::optional<StoredDocument> doc = co_await client->getDocument(path);
    co_return DocumentSnapshot(client, path, doc ? std::make_shared<const StoredDocument>(std::move(*doc)) : nullptr);
}

QCoro::Task<> DocumentReference::set(MapValue data, SetOptions options) const
{
    const std::shared_ptr<DocumentBackend> client = client_;
    std::vector<Mutation> mutations;
    // The path is read here, before the coroutine can suspend, so only the backend needs a local
    // copy to outlive this reference.
    mutations.push_back(MutationFactory::set(path_, std::move(data), options));
    co_await client->commit(std::move(mutations));
}

QCoro::Task<> DocumentReference::update(MapValue fields) const
{
    const std::shared_ptr<DocumentBackend> client = client_;
    std::vector<Mutation> mutations;
    mutations.push_back(MutationFactory::update(path_, fields));
    co_await client->commit(std::move(mutations));
}

QCoro::Task<> DocumentReference::update(std::vector<std::pair<FieldPath, Value>> fields) const
{
    const std::shared_ptr<DocumentBackend> client = client_;
    std::vector<Mutation> mutations;
    mutations.push_back(MutationFactory::update(path_, std::move(fields)));
    co_await client->commit(std::move(mutations));
}

QCoro::Task<> DocumentReference::deleteDocument() const
{
    const std::shared_ptr<DocumentBackend> client = client_;
    std::vector<Mutation> mutations;
    mutations.push_back(MutationFactory::remove(path_));
    co_await client->commit(std::move(mutations));
}

ListenerRegistration DocumentReference::addSnapshotListener(std::function<void(const DocumentSnapshot &)> onNext,
                                                            std::function<void(const BackEndException &)> onError) const
{
    // Held weakly because a backend that stores this callback would otherwise keep itself alive
    // through it.
    const std::weak_ptr<DocumentBackend> weak = client_;
    const ResourcePath path = path_;
    const int id = client_->watchDocument(
        path_,
        [weak, path, onNext = std::move(onNext)](const std::optional<StoredDocument> &doc) {
            // An event that arrives after the last owner let go is dropped. Otherwise the locked
            // pointer keeps the backend alive until onNext returns, and the document is copied so
            // that the snapshot can outlast the callback's argument.
            if (const auto client = weak.lock())
                onNext(DocumentSnapshot(client, path, doc ? std::make_shared<const StoredDocument>(*doc) : nullptr));
        },
        std::move(onError));
    return ListenerRegistration(client_, id);
}

} // namespace cloud
