#pragma once
#include "features/features_namespace.h"


namespace features::auth {

class GlobalUserRepository;

// The accounts' repositories as the repository registry holds them. `install` tells the registry
// how they are built: the back end's user, global-user and session repositories in the remote
// mode, the local user list alone in the local-only mode. The application calls it once before
// its start-up.
class AccountRepositories {
public:
    static void install();

    // The registry's global-user repository, for code that runs only with the back end;
    // StateError in the local-only mode.
    static GlobalUserRepository &globalUsers();
};

} // namespace features::auth
