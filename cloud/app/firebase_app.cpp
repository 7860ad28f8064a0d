#include "cloud/app/firebase_app.h"

#include "cloud/auth/firebase_auth.h"
#include "cloud/firebase_exception.h"

namespace cloud {

FirebaseApp::FirebaseApp(QString name, FirebaseOptions options, std::shared_ptr<FirebaseAuth> auth)
    : name_(std::move(name))
    , options_(std::move(options))
    , auth_(std::move(auth))
{
}

FirebaseApp::~FirebaseApp() = default;

std::shared_ptr<FirebaseAuth> FirebaseApp::auth() const
{
    if (deleted_)
        throw FirebaseException(QStringLiteral("firebase_core"), QStringLiteral("app-deleted"),
                                QStringLiteral("The app \"%1\" was deleted.").arg(name_));
    return auth_;
}

} // namespace cloud
