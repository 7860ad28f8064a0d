/*
 * Turns operations on one document path into calls on a shared client. Reads fetch the stored
 * document and wrap it in a snapshot; each write becomes a one-mutation commit, so separate calls
 * are not atomic together. The bodies are coroutines without a suspension point, so an exception
 * from the client ends up in the returned task and surfaces when that task is awaited.
 */
#include "cloud/firestore/document_reference.h"

#include "cloud/firestore/firestore_client.h"
#include "cloud/firestore/mutation_factory.h"

namespace cloud {

DocumentReference::DocumentReference(std::shared_ptr<FirestoreClient> client, ResourcePath path)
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
    const std::shared_ptr<FirestoreClient> client = client_;
    const ResourcePath path = path_;
    std::optional<StoredDocument> doc = client->getDocument(path);
    // A missing document is not an error: the snapshot then carries a null pointer. A refused read
    // throws in getDocument, so no snapshot is built.
    co_return DocumentSnapshot(client, path, doc ? std::make_shared<const StoredDocument>(std::move(*doc)) : nullptr);
}

QCoro::Task<> DocumentReference::set(MapValue data, SetOptions options) const
{
    const std::shared_ptr<FirestoreClient> client = client_;
    client->commit({MutationFactory::set(path_, std::move(data), options)});
    co_return;
}

QCoro::Task<> DocumentReference::update(MapValue fields) const
{
    const std::shared_ptr<FirestoreClient> client = client_;
    client->commit({MutationFactory::update(path_, fields)});
    co_return;
}

QCoro::Task<> DocumentReference::update(std::vector<std::pair<FieldPath, Value>> fields) const
{
    const std::shared_ptr<FirestoreClient> client = client_;
    client->commit({MutationFactory::update(path_, std::move(fields))});
    co_return;
}

QCoro::Task<> DocumentReference::deleteDocument() const
{
    const std::shared_ptr<FirestoreClient> client = client_;
    client->commit({MutationFactory::remove(path_)});
    co_return;
}

ListenerRegistration DocumentReference::addSnapshotListener(std::function<void(const DocumentSnapshot &)> onNext,
                                                            std::function<void(const FirebaseException &)> onError) const
{
    // The client owns the hub that receives this callback, so a shared pointer captured here could
    // form a cycle and keep the client alive. With the weak one, a callback arriving after the
    // client is gone does nothing.
    const std::weak_ptr<FirestoreClient> weak = client_;
    const ResourcePath path = path_;
    const int id = client_->hub().watchDocument(
        path_,
        [weak, path, onNext = std::move(onNext)](const std::optional<StoredDocument> &doc) {
            if (const auto client = weak.lock())
                onNext(DocumentSnapshot(client, path, doc ? std::make_shared<const StoredDocument>(*doc) : nullptr));
        },
        std::move(onError));
    return ListenerRegistration(client_, id);
}

} // namespace cloud
