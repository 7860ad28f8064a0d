#pragma once

#include <stdexcept>

// The account still has to verify its e-mail address.
class AuthEmailNotVerifiedException : public std::runtime_error {
public:
    AuthEmailNotVerifiedException();
};
