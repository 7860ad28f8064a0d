#pragma once

#include <stdexcept>

// Sign-up got an empty e-mail, or the new account has no uid.
class TenantRegistrationException : public std::runtime_error {
public:
    TenantRegistrationException();
};
