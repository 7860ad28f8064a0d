#pragma once

#include <stdexcept>

// The account's global user record marks it inactive.
class AuthUserInactiveException : public std::runtime_error {
public:
    AuthUserInactiveException();
};
