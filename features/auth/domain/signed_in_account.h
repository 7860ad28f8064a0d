#pragma once

#include "cloud/accounts/auth_user.h"
#include "features/features_namespace.h"

#include <QString>

#include <functional>
#include <optional>

namespace features::auth {

// The back-end account signed in on this computer, for the rules that the screens and the back
// end share and that ask about it (ownership, the verified root administrator). The accounts
// service answers once it exists; before that, and in the back end, nobody is signed in here.
class SignedInAccount {
public:
    using Source = std::function<std::optional<cloud::AuthUser>()>;

    // None when nobody is signed in or asking fails.
    static std::optional<cloud::AuthUser> current();
    // The signed-in account is `uid` and has proven that it owns the normalised address.
    static bool isVerifiedAccount(const QString &uid, const QString &normalizedEmail);
    static bool isVerifiedAccount(const std::optional<cloud::AuthUser> &account, const QString &uid,
                                  const QString &normalizedEmail);

    static void setSource(Source source);
};

} // namespace features::auth
