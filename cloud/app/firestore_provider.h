#pragma once

#include "cloud/app/firebase_app.h"
#include "cloud/cloud_export.h"
#include "cloud/firestore/firebase_firestore.h"

#include <memory>

namespace cloud {

class FirebaseCore;

// What the document-store channel hands the application: the document store of an app.
class KORVALINE_CLOUD_EXPORT FirestoreProvider {
public:
    explicit FirestoreProvider(std::shared_ptr<FirebaseCore> core);

    // "no-app" while the app is not initialised.
    FirebaseFirestore instanceFor(const QString &appName = FirebaseApp::kDefaultName) const;

private:
    std::shared_ptr<FirebaseCore> core_;
};

} // namespace cloud
