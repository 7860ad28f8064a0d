#pragma once

#include "features/features_namespace.h"

#include <QCoroTask>
#include <QString>

namespace features::auth {

// Makes a staff member's sign-in account for user administration. The account is created on a
// second app of its own, so the administrator's sign-in, the token kept for the next start and
// the seat stay exactly as they were; the new account is signed out of that app again at once.
// Binding the account to the firm (its user record and global record) is the caller's next
// step, and only a manager or the root of that firm may take it.
class UserProvisioningService {
public:
    static constexpr const char *kAppName = "KorvalineUserProvisioning";

    static UserProvisioningService &instance();

    // The new account's uid. The address is trimmed, the password sent as typed. Fails with
    // UserProvisioningUnavailableException in the local-only mode, with
    // UserProvisioningFailedException when no uid came back, and with the back end's own
    // failure (an address already in use, a weak password) unchanged.
    QCoro::Task<QString> createAuthAccount(QString email, QString password);

    // Removes an account made by `createAuthAccount` whose binding to the firm failed, so a
    // retry with the same address is not refused as already in use. Signs in to it on the
    // provisioning app with the password it was made with, deletes it, and signs out again.
    QCoro::Task<void> deleteAuthAccount(QString email, QString password);

private:
    UserProvisioningService() = default;
};

} // namespace features::auth
