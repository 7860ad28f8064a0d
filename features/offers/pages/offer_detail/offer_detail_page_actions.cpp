/*
 * Runs the offer page's actions against the host interface, leaving the actual work to the
 * navigation and lifecycle handlers. An action that holds a busy flag takes a host guard, raises
 * the flag, awaits the handler through caught() so that a failure comes back as a value, and ends
 * in finishFlagged. Results return to the page through setOffer or a reload. After a co_await the
 * page may be gone, so from then on the host is reached only behind guard.isOpen().
 */
#include "features/features_namespace.h"
#include "features/offers/pages/offer_detail/offer_detail_page_actions.h"

#include "core/utils/caught.h"
#include "features/offers/pages/offer_detail/offer_detail_action_host.h"
#include "features/offers/pages/offer_detail/offer_detail_capabilities.h"
#include "features/offers/pages/offer_detail/offer_detail_host_guard.h"
#include "features/offers/pages/offer_detail/offer_detail_lifecycle_handler.h"
#include "features/offers/pages/offer_detail/offer_detail_navigation_handler.h"

#include <algorithm>

namespace features::offers {

namespace {

using BusySetter = void (OfferDetailActionHost::*)(bool);

// Clears a busy flag when the page is still there, then lets a failure go on to the caller.
void finishFlagged(const OfferDetailHostGuard &guard, BusySetter setter, const std::exception_ptr &error)
{
    // The setter is a member pointer, so one function serves the different flags. On a closed page
    // there is no flag left to clear, but the error below is still passed on.
    if (guard.isOpen())
        (guard.host().*setter)(false);
    // Rethrowing comes last: thrown any earlier, the failure would leave the page busy.
    if (error)
        std::rethrow_exception(error);
}

// The guard is taken by value so that the coroutine frame owns a copy; a reference could dangle
// once the lambda or action that started it has gone.
QCoro::Task<void> reloadDiscountState(OfferDetailHostGuard guard)
{
    // With the page closed this completes without doing anything, so callers can await it without
    // checking first.
    if (guard.isOpen())
        co_await guard.host().reloadDiscountRequestState();
}

QCoro::Task<void> reloadLinkedOrders(OfferDetailHostGuard guard)
{
    if (guard.isOpen())
        co_await guard.host().reloadLinkedOrders();
}

OfferDetailLifecycleHandler::Reload discountReloader(const OfferDetailHostGuard &guard)
{
    // The lambda carries its own guard, so whether the page is open is decided when the handler
    // calls the reload, not when the reload is made.
    return [guard] { return reloadDiscountState(guard); };
}

OfferDetailLifecycleHandler::Reload linkedOrdersReloader(const OfferDetailHostGuard &guard)
{
    return [guard] { return reloadLinkedOrders(guard); };
}

} // namespace

QCoro::Task<void> OfferDetailPageActions::openPdf(OfferDetailActionHost &host)
{
    // A second tap during a run returns before touching the flag, so it cannot clear the one the
    // first run holds.
    if (host.isOpeningPdf())
        co_return;
    const OfferDetailHostGuard guard(host);
    host.setOpeningPdf(true);
    // Two levels of optional come back: the outer is empty when the call threw, the inner when it
    // finished without an offer to show. Only a filled inner one replaces the page's offer.
    const Caught<std::optional<Offer>> opened = co_await caught(OfferDetailNavigationHandler::openPdf(host, host.offer()));
    if (opened.value && *opened.value && guard.isOpen())
        host.setOffer(**opened.value);
    finishFlagged(guard, &OfferDetailActionHost::setOpeningPdf, opened.error);
}

QCoro::Task<void> OfferDetailPageActions::editPricing(OfferDetailActionHost &host,
                                                      std::optional<DiscountRequest> discountRequest)
{
    if (host.isEditingPricing())
        co_return;
    const OfferDetailHostGuard guard(host);
    host.setEditingPricing(true);
    // The host's list is read by reference, so it is reduced to a bool before the co_await, during
    // which a reload could change it. One cancelled and one live order give true; only cancelled
    // orders, or none, give false.
    const QList<OfferLinkedOrder> &orders = host.linkedOrders();
    const bool hasActiveLinkedOrder =
        std::any_of(orders.cbegin(), orders.cend(), [](const OfferLinkedOrder &order) { return !order.isCancelled; });
    const Caught<std::optional<Offer>> edited = co_await caught(OfferDetailNavigationHandler::openEditPricing(
        host, hasActiveLinkedOrder, host.offer(), std::move(discountRequest)));
    // Holds whichever step failed. If the edit throws, its value is empty, the block is skipped
    // and the edit's error goes on. If the edit succeeds but the reload throws, the new offer
    // stays shown and the reload's error goes on. Either way the flag is cleared first.
    std::exception_ptr error = edited.error;
    if (edited.value && *edited.value && guard.isOpen()) {
        host.setOffer(**edited.value);
        const Caught<void> reloaded = co_await caught(reloadDiscountState(guard));
        error = reloaded.error;
    }
    finishFlagged(guard, &OfferDetailActionHost::setEditingPricing, error);
}

QCoro::Task<void> OfferDetailPageActions::fulfilDiscountRequest(OfferDetailActionHost &host)
{
    // A copy, because a reload during the edit may replace the host's pending request.
    const std::optional<DiscountRequest> pending = host.pendingDiscountRequest();
    if (!pending)
        co_return;
    // The busy check and the flag are editPricing's, so fulfilling and plain editing cannot run at
    // the same time.
    co_await editPricing(host, pending);
}

QCoro::Task<void> OfferDetailPageActions::createDiscountRequest(OfferDetailActionHost &host)
{
    const std::optional<auth::AppUser> user = host.currentUser();
    if (!user || host.isDiscountActionRunning())
        co_return;
    const OfferDetailHostGuard guard(host);
    // False means nothing was created, so the requests shown stay as they are. A failure skips the
    // reload and goes straight to the caller.
    const bool created = co_await OfferDetailLifecycleHandler::createDiscountRequest(host, host.offer(), *user);
    if (created)
        co_await reloadDiscountState(guard);
}

QCoro::Task<void> OfferDetailPageActions::cancelDiscountRequest(OfferDetailActionHost &host)
{
    const std::optional<auth::AppUser> user = host.currentUser();
    // The request the banner showed when it was tapped, whatever the reload below brings.
    const std::optional<DiscountRequest> request = host.pendingDiscountRequest();
    // Both values are copied out before the flag goes up, so an early return leaves nothing to
    // undo.
    if (!user || !request || host.isDiscountActionRunning())
        co_return;
    const OfferDetailHostGuard guard(host);
    host.setDiscountActionRunning(true);
    // The handler decides when to reload. The flag stays up until its task ends, so a reload it
    // awaits still counts as part of the running action.
    OfferDetailLifecycleHandler::Reload reload = discountReloader(guard);
    const Caught<void> done = co_await caught(
        OfferDetailLifecycleHandler::cancelDiscountRequest(host, std::move(reload), *request, *user));
    finishFlagged(guard, &OfferDetailActionHost::setDiscountActionRunning, done.error);
}

QCoro::Task<void> OfferDetailPageActions::rejectDiscountRequest(OfferDetailActionHost &host)
{
    const std::optional<auth::AppUser> user = host.currentUser();
    const std::optional<DiscountRequest> request = host.pendingDiscountRequest();
    // The flag is the one cancelling uses, so a request cannot be cancelled and rejected at the
    // same time.
    if (!user || !request || host.isDiscountActionRunning())
        co_return;
    const OfferDetailHostGuard guard(host);
    host.setDiscountActionRunning(true);
    OfferDetailLifecycleHandler::Reload reload = discountReloader(guard);
    const Caught<void> done = co_await caught(
        OfferDetailLifecycleHandler::rejectDiscountRequest(host, std::move(reload), *request, *user));
    finishFlagged(guard, &OfferDetailActionHost::setDiscountActionRunning, done.error);
}

QCoro::Task<void> OfferDetailPageActions::confirmDelete(OfferDetailActionHost &host)
{
    if (host.isDeleting())
        co_return;
    const OfferDetailHostGuard guard(host);
    host.setDeleting(true);
    const Caught<bool> deleted =
        co_await caught(OfferDetailLifecycleHandler::confirmAndDelete(host, host.linkedOrders(), host.offer()));
    // The flag goes first: a busy page refuses to be closed.
    finishFlagged(guard, &OfferDetailActionHost::setDeleting, deleted.error);
    // Not reached when the deletion failed, because finishFlagged has already rethrown. A false
    // result, with nothing deleted, leaves the page open.
    if (deleted.value && *deleted.value && guard.isOpen())
        host.closePage();
}

QCoro::Task<void> OfferDetailPageActions::openLinkedOrders(OfferDetailActionHost &host)
{
    const OfferDetailHostGuard guard(host);
    // Resolved from the host's state at the moment of the tap, so the list handed on matches the
    // orders loaded by then.
    const OfferDetailCapabilities capabilities = OfferDetailCapabilities::resolve(
        host.linkedOrders(), host.offer(), host.pendingDiscountRequest(), host.currentUser());
    OfferDetailNavigationHandler::Reload reload = linkedOrdersReloader(guard);
    co_await OfferDetailNavigationHandler::openLinkedOrders(capabilities.activeLinkedOrders, host, std::move(reload));
}

QCoro::Task<void> OfferDetailPageActions::createOrder(OfferDetailActionHost &host)
{
    // The guard serves only the reload, which the navigation handler may call after the page has
    // closed.
    const OfferDetailHostGuard guard(host);
    OfferDetailNavigationHandler::Reload reload = linkedOrdersReloader(guard);
    co_await OfferDetailNavigationHandler::openCreateOrder(host, host.linkedOrders(), host.offer(),
                                                           host.pendingDiscountRequest(), std::move(reload));
}

RecordAccessSheetConfig OfferDetailPageActions::recordAccessConfig(const Offer &offer,
                                                                   std::function<void(const QStringList &)> onSaved)
{
    // Built from the offer alone, without a host; a page that may close before the save passes
    // accessSavedHandler's result as onSaved.
    RecordAccessSheetConfig config;
    config.target = RecordAccessTarget::offer;
    config.recordId = offer.id;
    config.creatorUserId = offer.createdByUserId;
    config.visibleToUserIds = offer.visibleToUserIds;
    config.onSaved = std::move(onSaved);
    return config;
}

std::function<void(const QStringList &)> OfferDetailPageActions::accessSavedHandler(OfferDetailActionHost &host)
{
    // The returned function can outlive this call and the page, so it keeps a guard instead of the
    // host reference.
    return [guard = OfferDetailHostGuard(host)](const QStringList &userIds) {
        if (guard.isOpen())
            guard.host().setOffer(guard.host().offer().withVisibleToUserIds(userIds));
    };
}

} // namespace features::offers
