#pragma once

#include <stdexcept>

// Reading the tenant's data was refused.
class AuthFirestorePermissionDeniedException : public std::runtime_error {
public:
    AuthFirestorePermissionDeniedException();
};
