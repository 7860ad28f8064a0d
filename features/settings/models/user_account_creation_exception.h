#pragma once

#include "features/features_namespace.h"

#include <QString>

#include <stdexcept>

namespace features::settings {

// The back end refused to make a new user's sign-in account; `code` is its error code ("email-
// already-in-use", "weak-password", ...). Kept apart from the back end's other failures, which
// the user form hands on to the global error handler.
class UserAccountCreationException : public std::runtime_error {
public:
    explicit UserAccountCreationException(QString code)
        : std::runtime_error("UserAccountCreationException")
        , code_(std::move(code))
    {
    }

    const QString &code() const { return code_; }

private:
    QString code_;
};

} // namespace features::settings
