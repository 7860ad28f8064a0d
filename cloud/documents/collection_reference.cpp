/*
 * Treats a collection as a query without filters over its path, and derives document references by
 * going one path segment down or up from it. The references share the collection's backend handle.
 */
#include "cloud/documents/collection_reference.h"

#include "cloud/documents/auto_id.h"
#include "cloud/documents/document_reference.h"
#include "cloud/documents/document_backend.h"
#include "cloud/documents/mutation_factory.h"

namespace cloud {

namespace {

QueryDefinition collectionSpec(ResourcePath path)
{
    QueryDefinition definition;
    definition.collection = std::move(path);
    return definition;
}

} // namespace

CollectionReference::CollectionReference(std::shared_ptr<DocumentBackend> client, ResourcePath path)
    : Query(std::move(client), collectionSpec(std::move(path)))
{
}

std::optional<DocumentReference> CollectionReference::parent() const
{
    // A top-level collection has a single segment and so no document above it; "companies/a/users"
    // has three, and its parent is "companies/a".
    if (definition_.collection.segments().size() < 2)
        return std::nullopt;
    return DocumentReference(client_, definition_.collection.parent());
}

DocumentReference CollectionReference::doc(const QString &id) const
{
    return DocumentReference(client_, definition_.collection.child(id));
}

DocumentReference CollectionReference::doc() const
{
    return doc(AutoId::generate());
}

QCoro::Task<DocumentReference> CollectionReference::add(MapValue data) const
{
    // The id is drawn once, before the write, so the path written and the reference returned are
    // the same.
    const DocumentReference ref = doc();
    const std::shared_ptr<DocumentBackend> client = client_;
    client->commit({MutationFactory::set(ref.resourcePath(), std::move(data), SetOptions())});
    co_return ref;
}

} // namespace cloud
