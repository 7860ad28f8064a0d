#pragma once

#include "features/features_namespace.h"

#include <QCoroTask>
#include <QString>

#include <optional>

namespace features::auth {

// The native side of credential restore: the platform's credential store holding a restore
// credential for this application. No plugin of the desktop host serves it.
class RestoreCredentialsChannel {
public:
    virtual ~RestoreCredentialsChannel() = default;
    virtual QCoro::Task<std::optional<bool>> isSupported() = 0;
    virtual QCoro::Task<std::optional<QString>> getApkKeyHashOrigin() = 0;
    // `requestJson` is the options of a challenge; the answer is the credential's response.
    virtual QCoro::Task<std::optional<QString>> createRestoreCredential(QString requestJson) = 0;
    virtual QCoro::Task<std::optional<QString>> getRestoreCredential(QString requestJson) = 0;
    virtual QCoro::Task<void> clearRestoreCredential() = 0;
};

} // namespace features::auth
