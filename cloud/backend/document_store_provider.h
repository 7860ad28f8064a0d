#pragma once

#include "cloud/backend/back_end_session.h"
#include "cloud/cloud_export.h"
#include "cloud/documents/document_store.h"

#include <memory>

namespace cloud {

class BackEnd;

// What the document-store channel hands the application: the document store of an app.
class KORVALINE_CLOUD_EXPORT DocumentStoreProvider {
public:
    explicit DocumentStoreProvider(std::shared_ptr<BackEnd> core);

    // "no-app" while the app is not initialised.
    DocumentStore instanceFor(const QString &appName = BackEndSession::kDefaultName) const;

private:
    std::shared_ptr<BackEnd> core_;
};

} // namespace cloud
