/*
 * Guards the default app's document database and callables: each getter first checks that the back
 * end is up, then asks FirebasePlatform. No handle is kept here, so the mode is judged anew at
 * every call.
 */
#include "core/firebase/firebase_service.h"

#include "core/firebase/firebase_bootstrap.h"
#include "core/firebase/firebase_platform.h"
#include "core/utils/state_error.h"

namespace core {

FirebaseService &FirebaseService::instance()
{
    static FirebaseService service;
    return service;
}

cloud::DocumentStore FirebaseService::firestore() const
{
    requireInitialized();
    return FirebasePlatform::defaultFirestore();
}

cloud::BackEndFunctions FirebaseService::functions() const
{
    requireInitialized();
    return FirebasePlatform::defaultFunctions();
}

void FirebaseService::requireInitialized()
{
    if (!FirebaseBootstrap::isInitialized())
        throw StateError(kNotInitializedMessage);
}

} // namespace core
