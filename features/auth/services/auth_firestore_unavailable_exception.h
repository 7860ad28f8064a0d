#pragma once

#include <stdexcept>

// The tenant's data could not be read: the back end was unavailable.
class AuthFirestoreUnavailableException : public std::runtime_error {
public:
    AuthFirestoreUnavailableException();
};
