#pragma once

#include "cloud/backend/firebase_options.h"
#include "cloud/cloud_export.h"
#include "cloud/documents/document_store.h"
#include "cloud/functions/back_end_functions.h"

#include <QString>

#include <atomic>
#include <memory>

namespace cloud {

class BackendConnection;
class AccountClient;

// One initialised app: a name, its options, its own authentication client, its own handle on
// the document store, which sees that client's signed-in account as the caller, and the back
// end's callables, called as that account. Made only by BackEnd.
class KORVALINE_CLOUD_EXPORT BackEndSession {
public:
    static inline const QString kDefaultName = QStringLiteral("[DEFAULT]");

    BackEndSession(QString name, FirebaseOptions options, std::shared_ptr<AccountClient> auth,
                DocumentStore documents, BackEndFunctions functions);
    ~BackEndSession();

    BackEndSession(const BackEndSession &) = delete;
    BackEndSession &operator=(const BackEndSession &) = delete;

    const QString &name() const noexcept { return name_; }
    const FirebaseOptions &options() const noexcept { return options_; }
    bool isDefault() const { return name_ == kDefaultName; }
    // True once the app was deleted from its BackEnd.
    bool isDeleted() const noexcept { return deleted_; }

    std::shared_ptr<AccountClient> auth() const;
    // The document store, with this app's signed-in account as the caller of every request.
    DocumentStore documents() const;
    // The back end's callables, with this app's signed-in account as the caller.
    BackEndFunctions functions() const;
    // The app's line to the firm's server, whose state the screens show; null when the back end
    // runs in this process.
    std::shared_ptr<BackendConnection> connection() const { return connection_; }

private:
    friend class BackEnd;

    QString name_;
    FirebaseOptions options_;
    std::shared_ptr<AccountClient> auth_;
    DocumentStore documents_;
    BackEndFunctions functions_;
    std::shared_ptr<BackendConnection> connection_;
    std::atomic_bool deleted_ = false;
};

} // namespace cloud
