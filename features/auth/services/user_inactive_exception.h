#pragma once

#include <stdexcept>

// The global user record says the account is deactivated.
class UserInactiveException : public std::runtime_error {
public:
    UserInactiveException();
};
