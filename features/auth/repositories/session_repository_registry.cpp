#include "features/auth/repositories/session_repository_registry.h"

#include "core/firebase/firebase_bootstrap.h"
#include "features/auth/repositories/firestore_session_repository.h"

SessionRepository *SessionRepositoryRegistry::instance()
{
    if (!FirebaseBootstrap::isInitialized())
        return nullptr;
    // Stateless, so one instance serves every tenant in turn.
    static FirestoreSessionRepository remote;
    return &remote;
}
