#pragma once

#include <stdexcept>

// A new tenant was asked for with an empty uid or e-mail.
class TenantBootstrapException : public std::runtime_error {
public:
    TenantBootstrapException();
};
