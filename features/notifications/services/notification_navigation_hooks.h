#pragma once

#include "features/auth/domain/app_user.h"
#include "features/features_namespace.h"
#include "features/offers/domain/offer.h"

#include <QCoroTask>
#include <QString>

#include <functional>
#include <optional>

namespace features::notifications {

// The screens a notification click leads to belong to other features; the application sets
// these once those screens exist. An unset entry leaves the click at the tab.
struct NotificationNavigationHooks {
    // The shell around those screens: whether its root navigator exists yet (a click before it
    // does is kept until it does) and the tab each kind of notification opens first.
    std::function<bool()> navigatorReady;
    std::function<void()> openOrdersTab;
    std::function<void()> openOffersTab;
    std::function<void()> openSettingsTab;
    // Pushes the offer's detail page on the root navigator and completes when it is popped.
    std::function<QCoro::Task<void>(offers::Offer offer)> pushOfferDetail;
    // Looks the order up for `viewer` and, when it exists and the viewer may see it, pushes its
    // detail page and completes when that is popped; otherwise does nothing. The orders tab is
    // already selected.
    std::function<QCoro::Task<void>(QString orderId, auth::AppUser viewer)> pushOrderDetailIfVisible;
    // Pushes the announcement's detail page.
    std::function<QCoro::Task<void>(QString announcementId)> pushAnnouncementDetail;
};

} // namespace features::notifications
