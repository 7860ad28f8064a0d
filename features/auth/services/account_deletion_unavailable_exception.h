#pragma once

#include <stdexcept>

// Account deletion needs the back end; the local-only mode has none.
class AccountDeletionUnavailableException : public std::runtime_error {
public:
    AccountDeletionUnavailableException();
};
