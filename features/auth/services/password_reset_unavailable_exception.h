#pragma once

#include <stdexcept>

// Password reset needs the back end; the local-only mode has none.
class PasswordResetUnavailableException : public std::runtime_error {
public:
    PasswordResetUnavailableException();
};
