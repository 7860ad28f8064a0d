#pragma once

#include "cloud/documents/document_store.h"
#include "cloud/functions/back_end_functions.h"

#include <QString>

namespace core {

// The one way to the document database and the back end's callables of the default app. In the local-only mode there is
// none, and asking for it is a StateError.
class FirebaseService {
public:
    static inline const QString kNotInitializedMessage =
        QStringLiteral("Firebase is not initialized. Call FirebaseBootstrap.initialize() first.");

    static FirebaseService &instance();

    cloud::DocumentStore firestore() const;
    // The callables, called as the default app's signed-in account.
    cloud::BackEndFunctions functions() const;

    // Throws the StateError above in the local-only mode.
    static void requireInitialized();

private:
    FirebaseService() = default;
};

} // namespace core
