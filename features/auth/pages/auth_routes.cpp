/*
 * Builds the routes to the signed-out pages, so that callers need not include the page classes.
 * Each call returns a new route allocated with new.
 */
#include "features/auth/pages/auth_routes.h"
#include "features/features_namespace.h"

#include "features/auth/pages/forgot_password_page.h"
#include "features/auth/pages/login_page.h"
#include "features/auth/pages/sign_up_page.h"
#include "features/auth/pages/verify_email_route.h"
#include "ui/navigation/app_page_route.h"

#include <QWidget>

namespace features::auth {

// The route receives a factory instead of a finished page, so making the route does not itself
// build the page.
AppRoute *makeLoginRoute() { return new AppPageRoute([] { return new LoginPage; }); }
AppRoute *makeSignUpRoute() { return new AppPageRoute([] { return new SignUpPage; }); }
AppRoute *makeForgotPasswordRoute() { return new AppPageRoute([] { return new ForgotPasswordPage; }); }
AppRoute *makeVerifyEmailRoute(const QString &email) { return new VerifyEmailRoute(email); }

} // namespace features::auth
