#pragma once

#include "cloud/backend/back_end_session.h"
#include "cloud/cloud_export.h"

#include <memory>

namespace cloud {

class AccountClient;
class BackEnd;

// What the authentication channel hands the application: the authentication client of an app.
class KORVALINE_CLOUD_EXPORT AccountClientProvider {
public:
    explicit AccountClientProvider(std::shared_ptr<BackEnd> core);

    // "no-app" while the app is not initialised.
    std::shared_ptr<AccountClient> instanceFor(const QString &appName = BackEndSession::kDefaultName) const;

private:
    std::shared_ptr<BackEnd> core_;
};

} // namespace cloud
