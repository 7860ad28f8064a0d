#pragma once

#include "cloud/documents/document_store.h"
#include "cloud/functions/back_end_functions.h"

#include <QCoroTask>

namespace core {

// The application's side of the back-end plugin channels: everything the core asks of the
// default app goes through here, so the rest of the core never names a channel.
class FirebasePlatform {
public:
    static bool defaultAppExists();
    // Opens the default app with the deployment's options; fails with the back end's error.
    static QCoro::Task<void> initializeDefaultApp();
    // The default app's check of the database's pages, which runs beside the start-up.
    static QCoro::Task<void> checkStorePages();

    // The document database of the default app.
    static cloud::DocumentStore defaultFirestore();
    // The back end's callables of the default app.
    static cloud::BackEndFunctions defaultFunctions();

    // A round trip to the firm's server that no access rule judges, so it is answered alike
    // before and after sign-in; nothing to ask when the back end runs in this process. Fails in
    // the local-only mode.
    static QCoro::Task<void> reachBackEnd();
    static QCoro::Task<void> enableNetwork();
};

} // namespace core
