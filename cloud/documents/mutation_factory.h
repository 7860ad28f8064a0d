#pragma once

#include "cloud/documents/mutation.h"
#include "cloud/documents/set_options.h"

namespace cloud {

// Builds the mutations of set/update/delete the same way for single writes, batches and
// transactions.
class MutationFactory {
public:
    static Mutation set(const ResourcePath &path, MapValue data, const SetOptions &options);
    // Keys are dotted field paths.
    static Mutation update(const ResourcePath &path, const MapValue &fields);
    static Mutation update(const ResourcePath &path, std::vector<std::pair<FieldPath, Value>> fields);
    static Mutation remove(const ResourcePath &path);
};

} // namespace cloud
