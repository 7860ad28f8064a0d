#pragma once

#include "cloud/app/firebase_options.h"
#include "cloud/cloud_export.h"
#include "cloud/firestore/firebase_firestore.h"
#include "cloud/functions/firebase_functions.h"

#include <QString>

#include <atomic>
#include <memory>

namespace cloud {

class BackendConnection;
class FirebaseAuth;

// One initialised app: a name, its options, its own authentication client, its own handle on
// the document store, which sees that client's signed-in account as the caller, and the back
// end's callables, called as that account. Made only by FirebaseCore.
class KORVALINE_CLOUD_EXPORT FirebaseApp {
public:
    static inline const QString kDefaultName = QStringLiteral("[DEFAULT]");

    FirebaseApp(QString name, FirebaseOptions options, std::shared_ptr<FirebaseAuth> auth,
                FirebaseFirestore firestore, FirebaseFunctions functions);
    ~FirebaseApp();

    FirebaseApp(const FirebaseApp &) = delete;
    FirebaseApp &operator=(const FirebaseApp &) = delete;

    const QString &name() const noexcept { return name_; }
    const FirebaseOptions &options() const noexcept { return options_; }
    bool isDefault() const { return name_ == kDefaultName; }
    // True once the app was deleted from its FirebaseCore.
    bool isDeleted() const noexcept { return deleted_; }

    std::shared_ptr<FirebaseAuth> auth() const;
    // The document store, with this app's signed-in account as the caller of every request.
    FirebaseFirestore firestore() const;
    // The back end's callables, with this app's signed-in account as the caller.
    FirebaseFunctions functions() const;
    // The app's line to the firm's server, whose state the screens show; null when the back end
    // runs in this process.
    std::shared_ptr<BackendConnection> connection() const { return connection_; }

private:
    friend class FirebaseCore;

    QString name_;
    FirebaseOptions options_;
    std::shared_ptr<FirebaseAuth> auth_;
    FirebaseFirestore firestore_;
    FirebaseFunctions functions_;
    std::shared_ptr<BackendConnection> connection_;
    std::atomic_bool deleted_ = false;
};

} // namespace cloud
