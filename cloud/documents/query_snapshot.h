#pragma once

#include "cloud/cloud_export.h"
#include "cloud/documents/document_change.h"
#include "cloud/documents/document_snapshot.h"

#include <vector>

namespace cloud {

// The result of a query in the query's order, and for listeners what changed since the
// listener's previous snapshot (everything is "added" in the first one).
class KORVALINE_CLOUD_EXPORT QuerySnapshot {
public:
    QuerySnapshot() = default;
    QuerySnapshot(std::vector<DocumentSnapshot> docs, std::vector<DocumentChange> changes)
        : docs_(std::move(docs))
        , changes_(std::move(changes))
    {
    }

    const std::vector<DocumentSnapshot> &docs() const { return docs_; }
    const std::vector<DocumentChange> &docChanges() const { return changes_; }
    int size() const { return int(docs_.size()); }
    bool empty() const { return docs_.empty(); }

private:
    std::vector<DocumentSnapshot> docs_;
    std::vector<DocumentChange> changes_;
};

} // namespace cloud
