/*
 * Moves the address into a builder that makes a new verification page from it each time it runs.
 */
#include "features/auth/pages/verify_email_route.h"
#include "features/features_namespace.h"

#include "features/auth/pages/verify_email_page.h"

namespace features::auth {

VerifyEmailRoute::VerifyEmailRoute(QString email, QObject *parent)
    : AppPageRoute([email = std::move(email)] { return new VerifyEmailPage(email); }, parent)
{
}

} // namespace features::auth
