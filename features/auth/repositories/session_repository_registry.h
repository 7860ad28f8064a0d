#pragma once

#include "features/auth/repositories/session_repository.h"

// Hands out the one session repository of the process: the back end's when Firebase is in use,
// none in the local-only mode (where there is no seat to hold, and every caller skips the
// session work). Lives beside the accounts code because the core's registry cannot know it.
class SessionRepositoryRegistry {
public:
    // Null in the local-only mode.
    static SessionRepository *instance();
};
