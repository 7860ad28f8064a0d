/*
 * Builds the merging forms of the options; dotted names are parsed into paths first.
 */
#include "cloud/documents/set_options.h"

namespace cloud {

SetOptions SetOptions::merge()
{
    SetOptions options;
    options.merge_ = true;
    return options;
}

SetOptions SetOptions::mergeFields(const QStringList &fields)
{
    std::vector<FieldPath> paths;
    for (const QString &field : fields)
        paths.push_back(FieldPath::fromDotted(field));
    return mergeFieldPaths(std::move(paths));
}

SetOptions SetOptions::mergeFieldPaths(std::vector<FieldPath> fields)
{
    SetOptions options;
    options.merge_ = true;
    // An empty list still sets fields_, so it lists no field, whereas merge() leaves nullopt for
    // every field.
    options.fields_ = std::move(fields);
    return options;
}

} // namespace cloud
