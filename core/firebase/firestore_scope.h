#pragma once

#include "core/firebase/firestore_path_resolver.h"

#include <optional>

namespace core {

// The path resolver of the active tenant, built afresh at each call so a change of tenant
// reaches every caller at once.
class FirestoreScope {
public:
    // StateError in the local-only mode (checked first) and while no tenant is resolved.
    static FirestorePathResolver active();
    // Nothing while no tenant is resolved; otherwise exactly `active` (so the local-only mode
    // still fails).
    static std::optional<FirestorePathResolver> tryActive();
};

} // namespace core
