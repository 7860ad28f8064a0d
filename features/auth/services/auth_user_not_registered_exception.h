#pragma once

#include <stdexcept>

// The account has no uid or e-mail, or the tenant holds no user of that address.
class AuthUserNotRegisteredException : public std::runtime_error {
public:
    AuthUserNotRegisteredException();
};
