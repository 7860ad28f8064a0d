/*
 * Holds the clients of one app and hands them out until the app is deleted.
 * FirebaseCore::deleteApp sets the flag that each of the three accessors tests first.
 */
#include "cloud/app/firebase_app.h"

#include "cloud/auth/firebase_auth.h"
#include "cloud/firebase_exception.h"

namespace cloud {

namespace {

[[noreturn]] void deleted(const QString &name)
{
    throw FirebaseException(QStringLiteral("firebase_core"), QStringLiteral("app-deleted"),
                            QStringLiteral("The app \"%1\" was deleted.").arg(name));
}

} // namespace

FirebaseApp::FirebaseApp(QString name, FirebaseOptions options, std::shared_ptr<FirebaseAuth> auth,
                         FirebaseFirestore firestore, FirebaseFunctions functions)
    : name_(std::move(name))
    , options_(std::move(options))
    , auth_(std::move(auth))
    , firestore_(std::move(firestore))
    , functions_(std::move(functions))
{
}

FirebaseApp::~FirebaseApp() = default;

std::shared_ptr<FirebaseAuth> FirebaseApp::auth() const
{
    // Deletion stops new requests for the client only; a pointer handed out earlier stays valid
    // for its holder, and name() and options() still answer.
    if (deleted_)
        deleted(name_);
    return auth_;
}

FirebaseFirestore FirebaseApp::firestore() const
{
    if (deleted_)
        deleted(name_);
    return firestore_;
}

FirebaseFunctions FirebaseApp::functions() const
{
    if (deleted_)
        deleted(name_);
    return functions_;
}

} // namespace cloud
