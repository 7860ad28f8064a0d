#include "app/back_end_functions.h"

#include "features/auth/functions/account_deletion_functions.h"
#include "features/offers/functions/offer_archive_email_functions.h"

namespace app {

void BackEndFunctions::registerIn(cloud::FunctionRegistry &registry)
{
    features::offers::OfferArchiveEmailFunctions::registerIn(registry);
    features::auth::AccountDeletionFunctions::registerIn(registry);
}

} // namespace app
