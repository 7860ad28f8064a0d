#pragma once

#include "cloud/cloud_export.h"
#include "cloud/documents/field_path.h"
#include "cloud/documents/resource_path.h"
#include "cloud/documents/value.h"

#include <memory>

namespace cloud {

class DocumentReference;
class DocumentBackend;
struct StoredDocument;

// A document as one read saw it; `exists()` is false for a document that was not there.
class KORVALINE_CLOUD_EXPORT DocumentSnapshot {
public:
    DocumentSnapshot() = default;
    DocumentSnapshot(std::shared_ptr<DocumentBackend> client, ResourcePath path, std::shared_ptr<const StoredDocument> document);

    QString id() const { return path_.lastSegment(); }
    const ResourcePath &path() const { return path_; }
    DocumentReference reference() const;
    bool exists() const { return document_ != nullptr; }
    // All fields; an empty map for a missing document.
    const MapValue &data() const;
    // One field by dotted path; null when absent (use `contains` to tell null from absent).
    Value get(const QString &field) const;
    Value get(const FieldPath &field) const;
    bool contains(const QString &field) const;
    bool contains(const FieldPath &field) const;

private:
    std::shared_ptr<DocumentBackend> client_;
    ResourcePath path_;
    std::shared_ptr<const StoredDocument> document_;
};

} // namespace cloud
