/*
 * Answers field lookups from one immutable stored document that copies of a snapshot share; a null
 * document pointer stands for a missing document. Dotted names are parsed into a FieldPath first,
 * and the lookup then goes through the top-level map and on into nested values.
 */
#include "cloud/documents/document_snapshot.h"

#include "cloud/documents/document_reference.h"
#include "cloud/documents/stored_document.h"

namespace cloud {

DocumentSnapshot::DocumentSnapshot(std::shared_ptr<DocumentBackend> client, ResourcePath path, std::shared_ptr<const StoredDocument> document)
    : client_(std::move(client))
    , path_(std::move(path))
    , document_(std::move(document))
{
}

DocumentReference DocumentSnapshot::reference() const
{
    return DocumentReference(client_, path_);
}

const MapValue &DocumentSnapshot::data() const
{
    // Static, so the returned reference stays valid when there is no document to refer to.
    static const MapValue kEmpty;
    return document_ ? document_->fields : kEmpty;
}

Value DocumentSnapshot::get(const QString &field) const
{
    return get(FieldPath::fromDotted(field));
}

Value DocumentSnapshot::get(const FieldPath &field) const
{
    if (!document_)
        return Value();
    // The first segment is looked up in the top-level map and the rest inside the value found: for
    // "address.city" that is "address", then a path holding just "city". The path needs at least
    // one segment.
    const auto it = document_->fields.find(field.segments().front());
    if (it == document_->fields.end())
        return Value();
    if (field.size() == 1)
        return it->second;
    const Value *v = it->second.find(FieldPath(field.segments().mid(1)));
    return v ? *v : Value();
}

bool DocumentSnapshot::contains(const QString &field) const
{
    return contains(FieldPath::fromDotted(field));
}

bool DocumentSnapshot::contains(const FieldPath &field) const
{
    if (!document_)
        return false;
    const auto it = document_->fields.find(field.segments().front());
    if (it == document_->fields.end())
        return false;
    // Tests for presence, not content, so a field that stores null still counts as contained.
    return field.size() == 1 || it->second.find(FieldPath(field.segments().mid(1))) != nullptr;
}

} // namespace cloud
