#pragma once

#include "cloud/cloud_export.h"

namespace cloud {

// One of the program's own libraries that is loaded the first time a feature needs it instead
// of at start: a library that pulls in large dependencies for a screen most runs never open
// would otherwise cost every start its loading and symbol binding.
//
// The file is looked up the way the program's own shared libraries are (beside them), loaded
// once for the rest of the process, and its entry point is resolved by name. Safe to call from
// several threads.
class KORVALINE_CLOUD_EXPORT DeferredModule {
public:
    // The address of `symbol` in the library `fileName` (a bare file name such as
    // "libkorvaline_phone_numbers.so"), or null when the library cannot be loaded or lacks it;
    // the loader's reason is logged once per library.
    static void *resolve(const char *fileName, const char *symbol);

    // The typed form for an entry point that takes no arguments and returns the library's
    // interface: null when the library or the entry point is missing.
    template <typename Interface>
    static Interface *interface(const char *fileName, const char *entryPoint)
    {
        using Entry = Interface *(*)();
        const auto entry = reinterpret_cast<Entry>(resolve(fileName, entryPoint));
        return entry ? entry() : nullptr;
    }
};

} // namespace cloud
