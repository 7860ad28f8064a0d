#pragma once

#include "cloud/cloud_export.h"
#include "cloud/documents/query.h"

#include <optional>

namespace cloud {

class DocumentReference;

// A collection: queryable as a whole, and the parent of its documents.
class KORVALINE_CLOUD_EXPORT CollectionReference : public Query {
public:
    CollectionReference() = default;
    CollectionReference(std::shared_ptr<DocumentBackend> client, ResourcePath path);

    QString id() const { return definition_.collection.lastSegment(); }
    QString path() const { return definition_.collection.toString(); }
    // The document this collection lives under; nullopt for a top-level collection.
    std::optional<DocumentReference> parent() const;
    // One document by id. The id is one path segment: "/" and the other invalid ids fail with
    // "invalid-argument", so an id from outside input can never reach another document.
    DocumentReference doc(const QString &id) const;
    // A new document with a generated id.
    DocumentReference doc() const;
    // Writes a new document with a generated id and returns its reference.
    QCoro::Task<DocumentReference> add(MapValue data) const;
};

} // namespace cloud
