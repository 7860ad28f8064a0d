#pragma once

#include "features/features_namespace.h"

#include <QString>

#include <exception>
#include <optional>

namespace features::auth {

// What each signed-out screen tells the user about a failure, one function a flow; the failure
// types themselves are in features/auth/auth_errors.h.

// The translated text the sign-in screen shows, or nothing for a failure that another screen
// answers (the blocking overlay, the verification page). Failures it does not name are logged.
std::optional<QString> signInFailureMessage(std::exception_ptr error);

// The translation key the sign-up screen shows.
QString signUpFailureKey(std::exception_ptr error);

// The translation key the verification page shows when continuing into the application fails.
QString emailVerificationFailureKey(std::exception_ptr error);

// The translation key the password-reset screen shows.
QString passwordResetFailureKey(std::exception_ptr error);

} // namespace features::auth
