#pragma once

#include <stdexcept>

// An account operation needs a signed-in account and there is none.
class AuthSessionMissingException : public std::runtime_error {
public:
    AuthSessionMissingException();
};
