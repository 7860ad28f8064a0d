#include "features/auth/pages/verify_email_route.h"

#include "features/auth/pages/verify_email_page.h"

VerifyEmailRoute::VerifyEmailRoute(QString email, QObject *parent)
    : AppPageRoute([email = std::move(email)] { return new VerifyEmailPage(email); }, parent)
{
}
