#pragma once

#include "features/features_namespace.h"

#include <QCoroTask>
#include <QString>

#include <optional>

namespace features::auth {

// Keeps a restore credential in the platform's credential store after a sign-in, so that a
// later start without a signed-in account can sign the person back in without asking. A phone
// platform feature: on the desktop the platform flag is off, no channel or back-end function is
// ever called, and the only visible effect is that clearing removes the two bookkeeping entries
// from the local preferences. Nothing here ever fails its caller.
class RestoreCredentialsService {
public:
    static RestoreCredentialsService &instance();

    bool platformSupported() const { return platformSupported_; }

    QCoro::Task<bool> isSupported();
    QCoro::Task<bool> tryRestoreSignIn();
    QCoro::Task<void> ensureRestoreCredentialSynced(QString uid, QString displayName, QString email);
    QCoro::Task<void> clearRestoreCredential();

private:
    RestoreCredentialsService();

    QCoro::Task<std::optional<QString>> origin();

    const bool platformSupported_;
};

} // namespace features::auth
