/*
 * Takes a notification's payload to the screen it names, or keeps it in pending_ until it can be
 * opened. openPayload() runs the discount-request sync, checks the user, the firm and the
 * navigator, and then picks one of three openers by route. Each opener selects its tab before it
 * awaits the hook that pushes the detail page. processPendingIfNeeded() sends a waiting payload
 * down the same path.
 */
#include "features/notifications/services/notification_navigation_service.h"
#include "features/features_namespace.h"

#include "core/firebase/company_context.h"
#include "core/startup/app_repository_registry.h"
#include "features/auth/controllers/auth_controller.h"
#include "features/notifications/services/discount_request_notification_sync.h"
#include "features/offers/repositories/offer_repository.h"
#include "features/offers/domain/offer_visibility.h"

#include <memory>
#include "core/startup/hook_audit.h"

namespace features::notifications {

namespace {

// The pointer lives inside a function so that it is ready on first use, whatever the order of
// static initialisation.
std::unique_ptr<NotificationNavigationService> &slot()
{
    static std::unique_ptr<NotificationNavigationService> service;
    return service;
}

// The hooks are read inside the callback, so it sees what is set when it is called, not what was
// set at registration. Each entry of the struct has its own line here, and a new entry needs one
// too.
const core::HookAudit::Registration notificationNavigationAudit("NotificationNavigationHooks", [](core::HookAudit::Sheet &sheet) {
    const NotificationNavigationHooks &hooks = NotificationNavigationService::instance().hooks();
    sheet.coversStruct<NotificationNavigationHooks>();
    sheet.hook("navigatorReady", hooks.navigatorReady);
    sheet.hook("openOrdersTab", hooks.openOrdersTab);
    sheet.hook("openOffersTab", hooks.openOffersTab);
    sheet.hook("openSettingsTab", hooks.openSettingsTab);
    sheet.hook("pushOfferDetail", hooks.pushOfferDetail);
    sheet.hook("pushOrderDetailIfVisible", hooks.pushOrderDetailIfVisible);
    sheet.hook("pushAnnouncementDetail", hooks.pushAnnouncementDetail);
});

void call(const std::function<void()> &hook)
{
    // Calling an empty std::function throws, so an unset hook is skipped.
    if (hook)
        hook();
}

bool isActiveCompany(const QString &companyId)
{
    const CompanyContext &context = CompanyContext::instance();
    return context.isResolved() && context.companyId() == companyId;
}

} // namespace

NotificationNavigationService &NotificationNavigationService::instance()
{
    // std::make_unique cannot reach the private constructor, hence the plain new.
    if (!slot())
        slot().reset(new NotificationNavigationService());
    return *slot();
}

void NotificationNavigationService::resetForTesting()
{
    slot().reset();
}

QCoro::Task<void> NotificationNavigationService::openPayload(NotificationPayload payload)
{
    // This runs ahead of the checks, so a payload that ends up waiting has been through it too and
    // goes through it again when it is reopened.
    QCoro::Task<void> sync = DiscountRequestNotificationSync::apply(payload);
    co_await std::move(sync);

    if (!auth::AuthController::instance().currentUser() || !isActiveCompany(payload.companyId().value_or(QString()))) {
        pending_ = payload;
        co_return;
    }
    const std::optional<auth::AppUser> user = auth::AuthController::instance().currentUser();
    if (!user || !hooks_.navigatorReady || !hooks_.navigatorReady()) {
        pending_ = payload;
        co_return;
    }

    // Both offer routes lead to the same page. A missing or unknown route opens nothing, and its
    // payload is not kept.
    const QString route = payload.route().value_or(QString());
    if (route == QLatin1String(NotificationPayload::kRouteOrderDetail)) {
        co_await openOrder(payload, *user);
    } else if (route == QLatin1String(NotificationPayload::kRouteOfferDetail)
               || route == QLatin1String(NotificationPayload::kRouteOfferDetailEdit)) {
        co_await openOffer(payload, *user);
    } else if (route == QLatin1String(NotificationPayload::kRouteAnnouncementDetail)) {
        co_await openAnnouncement(payload);
    }
}

QCoro::Task<void> NotificationNavigationService::processPendingIfNeeded()
{
    if (!pending_)
        co_return;
    NotificationPayload payload = *pending_;
    // The slot is emptied first because openPayload() fills it again when the payload still cannot
    // be opened; clearing it afterwards would lose that payload.
    pending_.reset();
    co_await openPayload(std::move(payload));
}

QCoro::Task<void> NotificationNavigationService::openOrder(NotificationPayload payload, auth::AppUser user)
{
    call(hooks_.openOrdersTab);
    if (!payload.orderId() || !hooks_.pushOrderDetailIfVisible)
        co_return;
    // The hook completes when the page is popped, so openPayload() does not return before then.
    QCoro::Task<void> push = hooks_.pushOrderDetailIfVisible(*payload.orderId(), user);
    co_await std::move(push);
}

QCoro::Task<void> NotificationNavigationService::openOffer(NotificationPayload payload, auth::AppUser user)
{
    // The look-up comes before the tab switch, so a failure leaves the user on the current screen.
    // An offer that is not found, or that the user may not see, still leads to the tab, without a
    // page.
    std::optional<offers::Offer> offer;
    if (payload.offerId()) {
        QCoro::Task<std::optional<offers::Offer>> lookup = AppRepositoryRegistry::offerRepository().getOfferById(*payload.offerId());
        offer = co_await std::move(lookup);
    }
    call(hooks_.openOffersTab);
    if (!offer || !offers::OfferVisibility::canViewOffer(*offer, user) || !hooks_.pushOfferDetail)
        co_return;
    QCoro::Task<void> push = hooks_.pushOfferDetail(*offer);
    co_await std::move(push);
}

QCoro::Task<void> NotificationNavigationService::openAnnouncement(NotificationPayload payload)
{
    call(hooks_.openSettingsTab);
    if (!payload.announcementId() || !hooks_.pushAnnouncementDetail)
        co_return;
    QCoro::Task<void> push = hooks_.pushAnnouncementDetail(*payload.announcementId());
    co_await std::move(push);
}

} // namespace features::notifications
