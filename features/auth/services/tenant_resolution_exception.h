#pragma once

#include <stdexcept>

// No tenant can be found or made for the account, or its uid or e-mail is empty.
class TenantResolutionException : public std::runtime_error {
public:
    TenantResolutionException();
};
