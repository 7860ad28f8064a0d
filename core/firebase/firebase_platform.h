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

    // Reads the top-level collection "companies" with limit 1 from the server only.
    static QCoro::Task<void> readOneCompanyFromServer();
    static QCoro::Task<void> enableNetwork();
};

} // namespace core
