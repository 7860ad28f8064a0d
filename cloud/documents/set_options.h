#pragma once

#include "cloud/cloud_export.h"
#include "cloud/documents/field_path.h"

#include <optional>
#include <vector>

namespace cloud {

// How `set` treats a document that exists: replace it (the default), merge every field of the
// data into it, or merge only the listed fields.
class KORVALINE_CLOUD_EXPORT SetOptions {
public:
    SetOptions() = default;
    static SetOptions merge();
    // Dotted field paths.
    static SetOptions mergeFields(const QStringList &fields);
    static SetOptions mergeFieldPaths(std::vector<FieldPath> fields);

    bool isMerge() const { return merge_; }
    // The listed fields, or nullopt when every field of the data merges.
    const std::optional<std::vector<FieldPath>> &fields() const { return fields_; }

private:
    bool merge_ = false;
    std::optional<std::vector<FieldPath>> fields_;
};

} // namespace cloud
