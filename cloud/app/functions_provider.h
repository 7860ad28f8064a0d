#pragma once

#include "cloud/app/firebase_app.h"
#include "cloud/cloud_export.h"
#include "cloud/functions/firebase_functions.h"

#include <memory>

namespace cloud {

class FirebaseCore;

// What the functions channel hands the application: the callables of an app, called as that
// app's signed-in account.
class KORVALINE_CLOUD_EXPORT FunctionsProvider {
public:
    explicit FunctionsProvider(std::shared_ptr<FirebaseCore> core);

    // "no-app" while the app is not initialised.
    FirebaseFunctions instanceFor(const QString &appName = FirebaseApp::kDefaultName) const;

private:
    std::shared_ptr<FirebaseCore> core_;
};

} // namespace cloud
