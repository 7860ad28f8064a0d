#pragma once

#include <QString>

namespace cloud {

// The signed-in account as the client sees it, as of the last sign-in or reload.
struct AuthUser {
    QString uid;
    QString email;
    bool emailVerified = false;

    friend bool operator==(const AuthUser &, const AuthUser &) = default;
};

} // namespace cloud
