/*
 * Fills in a mutation for each kind of write without checking its data; validation is left to the
 * mutation applier.
 */
#include "cloud/documents/mutation_factory.h"

#include "cloud/documents/mutation_applier.h"

namespace cloud {

Mutation MutationFactory::set(const ResourcePath &path, MapValue data, const SetOptions &options)
{
    Mutation m;
    m.kind = Mutation::Kind::Set;
    m.path = path;
    // The mask must be taken before `data` is moved into the mutation below. A merge without
    // listed fields writes every leaf of the data, so {a: {b: 1}} touches `a.b` and leaves the
    // other fields of `a` alone.
    if (options.isMerge())
        m.mergeMask = options.fields() ? *options.fields() : MutationApplier::leafPaths(data);
    m.data = std::move(data);
    return m;
}

Mutation MutationFactory::update(const ResourcePath &path, const MapValue &fields)
{
    std::vector<std::pair<FieldPath, Value>> list;
    list.reserve(fields.size());
    for (const auto &[key, value] : fields)
        list.emplace_back(FieldPath::fromDotted(key), value);
    return update(path, std::move(list));
}

Mutation MutationFactory::update(const ResourcePath &path, std::vector<std::pair<FieldPath, Value>> fields)
{
    Mutation m;
    m.kind = Mutation::Kind::Update;
    m.path = path;
    m.updates = std::move(fields);
    return m;
}

Mutation MutationFactory::remove(const ResourcePath &path)
{
    Mutation m;
    m.kind = Mutation::Kind::Delete;
    m.path = path;
    return m;
}

} // namespace cloud
