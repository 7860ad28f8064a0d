#pragma once

#include "cloud/cloud_export.h"

#include <QString>

#include <functional>
#include <memory>

namespace cloud {

class AccountStore;

// What only the operator of the back end does, never a client: mint a sign-in token for an
// account and switch an account off or on. No app, provider or channel hands this class out;
// the back end's own tools and the tests make one on purpose, on the account store.
class KORVALINE_CLOUD_EXPORT AuthOperator {
public:
    explicit AuthOperator(std::shared_ptr<AccountStore> store);

    // A sign-in token for `uid`. An account that does not exist yet is made (without an address
    // or a password); a deleted account stays deleted ("user-not-found").
    QString createCustomToken(const QString &uid);
    void setUserDisabled(const QString &uid, bool disabled);
    // Removes the account: every sign-in of it ends at once and its uid never comes back. An
    // unknown uid is no error.
    void deleteUser(const QString &uid);

#ifdef KORVALINE_CLOUD_TESTING
    // Moves the back end's clock (milliseconds since the epoch); an empty function returns to
    // the system clock. Only test builds of the back end have it.
    static void setClockForTesting(std::function<qint64()> nowMs);
#endif

private:
    std::shared_ptr<AccountStore> store_;
};

} // namespace cloud
