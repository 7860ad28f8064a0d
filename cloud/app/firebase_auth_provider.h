#pragma once

#include "cloud/app/firebase_app.h"
#include "cloud/cloud_export.h"

#include <memory>

namespace cloud {

class FirebaseAuth;
class FirebaseCore;

// What the authentication channel hands the application: the authentication client of an app.
class KORVALINE_CLOUD_EXPORT FirebaseAuthProvider {
public:
    explicit FirebaseAuthProvider(std::shared_ptr<FirebaseCore> core);

    // "no-app" while the app is not initialised.
    std::shared_ptr<FirebaseAuth> instanceFor(const QString &appName = FirebaseApp::kDefaultName) const;

private:
    std::shared_ptr<FirebaseCore> core_;
};

} // namespace cloud
