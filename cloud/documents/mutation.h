#pragma once

#include "cloud/documents/field_path.h"
#include "cloud/documents/resource_path.h"
#include "cloud/documents/value.h"

#include <optional>
#include <utility>
#include <vector>

namespace cloud {

// One write of a commit, as the public API hands it to an engine.
struct Mutation {
    enum class Kind {
        Set,    // replace the document, or with `mergeMask` write only the listed fields
        Update, // change listed fields of an existing document
        Delete, // remove the document (no error when it is missing)
        Verify, // write nothing; the commit fails "aborted" unless the document still has `expectedVersion`
    };

    Kind kind = Kind::Set;
    ResourcePath path;
    MapValue data;
    std::optional<std::vector<FieldPath>> mergeMask;
    std::vector<std::pair<FieldPath, Value>> updates;
    // For Verify: the version read; 0 means the document did not exist.
    qint64 expectedVersion = 0;
};

} // namespace cloud
