#pragma once

#include "cloud/backend/back_end_session.h"
#include "cloud/cloud_export.h"
#include "cloud/functions/back_end_functions.h"

#include <memory>

namespace cloud {

class BackEnd;

// What the functions channel hands the application: the callables of an app, called as that
// app's signed-in account.
class KORVALINE_CLOUD_EXPORT FunctionsProvider {
public:
    explicit FunctionsProvider(std::shared_ptr<BackEnd> core);

    // "no-app" while the app is not initialised.
    BackEndFunctions instanceFor(const QString &appName = BackEndSession::kDefaultName) const;

private:
    std::shared_ptr<BackEnd> core_;
};

} // namespace cloud
