#pragma once

#include "cloud/documents/mutation.h"
#include "cloud/documents/timestamp.h"

#include <optional>

namespace cloud {

// Turns one mutation and the document it meets into the document's new fields, resolving the
// sentinels (server time, increment, array union/remove, delete). Engines share it, so every
// engine gives a write the same meaning.
class MutationApplier {
public:
    // Checks the data of a write before anything is stored: no empty keys, no sentinels inside
    // arrays, no delete outside update/merge, at most 20 levels of nesting, no conflicting field
    // paths in an update. Fails with "invalid-argument".
    static void validate(const Mutation &mutation);

    // The fields after the mutation, or nullopt when the document does not exist afterwards.
    // `current` is the document before (null when missing). An update of a missing document
    // fails with "not-found".
    static std::optional<MapValue> apply(const MapValue *current, const Mutation &mutation, Timestamp commitTime);

    // Every leaf path of the data: what "set with merge" writes.
    static std::vector<FieldPath> leafPaths(const MapValue &data);
};

} // namespace cloud
