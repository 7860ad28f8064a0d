/*
 * Registers the back end's access rules, callables and triggers by passing one registry to the
 * features' registerIn functions in turn. registerIn covers the whole set and calls
 * registerRulesIn first; registerRulesIn also works alone, for a host that picks its functions
 * itself. The class keeps no state: the result is what the registry holds afterwards.
 */
#include "app/back_end_features.h"

#include "features/announcements/backend/announcement_access_rules.h"
#include "features/assembly_plan/backend/assembly_reservation_access_rules.h"
#include "features/announcements/backend/announcement_delivery_functions.h"
#include "features/auth/backend/account_access_rules.h"
#include "features/auth/backend/account_deletion_functions.h"
#include "features/auth/backend/account_member_model.h"
#include "features/calculator/backend/configurator_template_access_rules.h"
#include "features/notifications/backend/back_end_time_functions.h"
#include "features/notifications/backend/discount_request_notification_functions.h"
#include "features/notifications/backend/notification_access_rules.h"
#include "features/offers/backend/offer_access_rules.h"
#include "features/offers/backend/offer_archive_email_functions.h"
#include "features/offers/backend/offer_pricing_functions.h"
#include "features/orders/backend/order_access_functions.h"
#include "features/orders/backend/offer_linked_order_pricing_sync_service.h"
#include "features/orders/backend/order_access_rules.h"
#include "features/orders/backend/order_approval_functions.h"
#include "features/orders/backend/order_creation_functions.h"
#include "features/orders/backend/offer_active_order_marks.h"
#include "features/orders/backend/order_triggers.h"
#include "features/parameters/backend/organization_settings_access_rules.h"
#include "features/reporting/backend/report_rollup_access_rules.h"
#include "features/reporting/backend/report_rollup_triggers.h"
#include "core/functions/app_config_access_rules.h"

namespace app {

// A feature's access rules belong here rather than in registerIn, or a host that calls only this
// function would run without them. Only the member model needs `installation`; the rules are
// registered from the registry alone.
void BackEndFeatures::registerRulesIn(cloud::BackEndRegistry &registry, const core::InstallationSettings &installation)
{
    // What the rules ask about a caller's firm and roles; the back end refuses to start without it.
    features::auth::AccountMemberModel::registerIn(registry, installation.rootAdministratorEmail);
    features::auth::AccountAccessRules::registerIn(registry);
    features::offers::OfferAccessRules::registerIn(registry);
    features::orders::OrderAccessRules::registerIn(registry);
    features::assembly_plan::AssemblyReservationAccessRules::registerIn(registry);
    features::announcements::AnnouncementAccessRules::registerIn(registry);
    features::notifications::NotificationAccessRules::registerIn(registry);
    features::calculator::ConfiguratorTemplateAccessRules::registerIn(registry);
    features::parameters::OrganizationSettingsAccessRules::registerIn(registry);
    features::reporting::ReportRollupAccessRules::registerIn(registry);
    // App config belongs to core and not to a feature, yet its rules go into the same registry as
    // the others.
    core::AppConfigAccessRules::registerIn(registry);
}

void BackEndFeatures::registerIn(cloud::BackEndRegistry &registry)
{
    // No settings are passed, so the root administrator's address comes from
    // InstallationSettings::current(), read at this call. A host that needs another address has to
    // call registerRulesIn itself.
    registerRulesIn(registry);
    // Gets the whole registry, so it can reach callables and triggers alike; the lines below pass
    // only the part each one registers in.
    features::offers::OfferArchiveEmailFunctions::registerIn(registry);
    features::offers::OfferPricingFunctions::registerIn(registry.callables());
    features::auth::AccountDeletionFunctions::registerIn(registry.callables());
    features::announcements::AnnouncementDeliveryFunctions::registerIn(registry.triggers());
    features::notifications::DiscountRequestNotificationFunctions::registerIn(registry.triggers());
    features::notifications::BackEndTimeFunctions::registerIn(registry.callables());
    features::orders::OrderAccessFunctions::registerIn(registry.callables());
    features::orders::OrderCreationFunctions::registerIn(registry.callables());
    features::orders::OrderApprovalFunctions::registerIn(registry.callables());
    features::orders::OfferLinkedOrderPricingSyncService::registerIn(registry.triggers());
    features::orders::OrderTriggers::registerIn(registry.triggers());
    features::orders::OfferActiveOrderMarks::registerIn(registry.triggers());
    features::reporting::ReportRollupTriggers::registerIn(registry.triggers());
}

} // namespace app
