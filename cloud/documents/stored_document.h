#pragma once

#include "cloud/documents/resource_path.h"
#include "cloud/documents/timestamp.h"
#include "cloud/documents/value.h"

namespace cloud {

// A document as the store holds it: its fields plus the metadata that is never a field (times,
// the version that transactions check, and the account that created it).
struct StoredDocument {
    ResourcePath path;
    MapValue fields;
    Timestamp createTime;
    Timestamp updateTime;
    // Grows with every write to the document; a transaction commits only if what it read still
    // has the version it saw.
    qint64 version = 0;
    // The uid of the signed-in account whose write created the document; empty for writes made
    // through the maintenance handle.
    QString createdBy;
};

} // namespace cloud
