#pragma once

#include "features/features_namespace.h"

#include <QString>

namespace ui { class AppRoute; }

namespace features::auth {

// The routes of the signed-out screens, for the splash, the sign-out paths and the auth pages
// themselves to push or replace themselves with.
AppRoute *makeLoginRoute();
AppRoute *makeSignUpRoute();
AppRoute *makeForgotPasswordRoute();
AppRoute *makeVerifyEmailRoute(const QString &email);

} // namespace features::auth
