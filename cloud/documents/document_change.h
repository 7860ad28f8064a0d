#pragma once

#include "cloud/cloud_export.h"
#include "cloud/documents/document_snapshot.h"

namespace cloud {

// One entry of a query snapshot's change list. Applying the entries in order to the previous
// result gives the new one: `oldIndex` is where the document was (-1 when added), `newIndex`
// where it is now (-1 when removed).
class KORVALINE_CLOUD_EXPORT DocumentChange {
public:
    enum class Type { Added, Modified, Removed };

    DocumentChange(Type type, DocumentSnapshot document, int oldIndex, int newIndex)
        : type_(type)
        , document_(std::move(document))
        , oldIndex_(oldIndex)
        , newIndex_(newIndex)
    {
    }

    Type type() const { return type_; }
    const DocumentSnapshot &document() const { return document_; }
    int oldIndex() const { return oldIndex_; }
    int newIndex() const { return newIndex_; }

private:
    Type type_;
    DocumentSnapshot document_;
    int oldIndex_;
    int newIndex_;
};

} // namespace cloud
