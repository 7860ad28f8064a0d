/*
 * Fills two separate registries with the back end's functions: four classes add to the callables,
 * two to the triggers. No access rules are registered here, so a host that uses this function has
 * to get its rules elsewhere. Both registries are the caller's, and the class keeps nothing.
 */
#include "app/back_end_functions.h"

#include "features/announcements/functions/announcement_delivery_functions.h"
#include "features/auth/functions/account_deletion_functions.h"
#include "features/notifications/functions/back_end_time_functions.h"
#include "features/notifications/functions/discount_request_notification_functions.h"
#include "features/offers/functions/offer_archive_email_functions.h"
#include "features/offers/functions/offer_pricing_functions.h"

namespace app {

void BackEndFunctions::registerIn(cloud::FunctionRegistry &callables, cloud::TriggerRegistry &triggers)
{
    features::offers::OfferArchiveEmailFunctions::registerIn(callables);
    features::offers::OfferPricingFunctions::registerIn(callables);
    features::auth::AccountDeletionFunctions::registerIn(callables);
    features::announcements::AnnouncementDeliveryFunctions::registerIn(triggers);
    features::notifications::DiscountRequestNotificationFunctions::registerIn(triggers);
    features::notifications::BackEndTimeFunctions::registerIn(callables);
}

} // namespace app
