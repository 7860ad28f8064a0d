/*
 * Carries out deleting an offer and creating, cancelling or rejecting its discount request, each
 * as a coroutine that ends with a message on the page. Each takes a host guard before its first
 * wait, because the page can close while a sheet or controller call is pending. Delete and create
 * give the caller a bool to act on, whereas cancel and reject run the reload they were handed. A
 * stale request leads to a reload and a warning; other errors from those two calls are thrown on.
 */
#include "features/features_namespace.h"
#include "features/offers/pages/offer_detail/offer_detail_lifecycle_handler.h"

#include "common/widgets/app_haptics.h"
#include "common/widgets/app_snack_bar.h"
#include "core/localization/label_translation.h"
#include "core/utils/caught.h"
#include "features/offers/controllers/discount_request_controller.h"
#include "features/offers/controllers/offers_list_controller.h"
#include "features/offers/domain/offers_errors.h"
#include "features/offers/pages/discount_request/discount_request_create_sheet.h"
#include "features/offers/pages/discount_request/discount_request_reject_sheet.h"
#include "features/offers/pages/offer_detail/offer_delete_confirm_sheet.h"
#include "features/offers/pages/offer_detail/offer_detail_host_guard.h"

#include <QCoroFuture>

namespace features::offers {

namespace {

// The one place messages go through: after the page has closed they are dropped, so callers
// needn't check before reporting.
void showMessage(const OfferDetailHostGuard &guard, const char *key, AppSnackBarType type)
{
    if (guard.isOpen())
        AppSnackBar::show(guard.widget(), LabelTranslation::translate(QString::fromLatin1(key)), type);
}

bool isStaleState(const std::exception_ptr &error)
{
    // Rethrowing is how the type behind an exception_ptr is found out. The pointer must not be
    // null, so callers test the error before asking.
    try {
        std::rethrow_exception(error);
    } catch (const DiscountRequestStaleStateException &) {
        return true;
    } catch (...) {
        return false;
    }
}

// A request that changed under the screen: the answer stands, the screen catches up and says so.
QCoro::Task<void> reportStale(OfferDetailHostGuard guard, OfferDetailLifecycleHandler::Reload reload)
{
    co_await reload();
    showMessage(guard, "discount_request_stale_state", AppSnackBarType::warning);
}

} // namespace

QString OfferDetailLifecycleHandler::resolveUserName(const std::optional<QString> &userId,
                                                     const QList<auth::AppUser> &users)
{
    // A missing id, an empty id and an id that matches no user all end in the same dash.
    if (!userId || userId->isEmpty())
        return QStringLiteral("-");
    for (const auth::AppUser &user : users) {
        if (user.id() == *userId)
            return user.name();
    }
    return QStringLiteral("-");
}

QCoro::Task<bool> OfferDetailLifecycleHandler::confirmAndDelete(OfferDetailActionHost &host,
                                                                QList<OfferLinkedOrder> linkedOrders, Offer offer)
{
    // Created before the first co_await, while the host is certainly there to give its widget.
    const OfferDetailHostGuard guard(host);
    // Cancelled orders still name the offer as their source, so they block as well.
    if (!linkedOrders.isEmpty()) {
        showMessage(guard, "offer_delete_blocked_by_order", AppSnackBarType::warning);
        co_return false;
    }
    // The guard is captured by value, so the check between the two questions works even if the
    // page has been destroyed.
    std::function<bool()> stillOpen = [guard] { return guard.isOpen(); };
    const bool confirmed = co_await showOfferDeleteConfirmSheet(guard.widget(), std::move(stillOpen));
    if (!confirmed || !guard.isOpen())
        co_return false;
    // From here on false doesn't prove the offer still exists: if the page closes during the call,
    // the result is false even when the delete went through.
    const bool deleted = co_await OffersListController::instance().deleteOffer(offer);
    if (!guard.isOpen())
        co_return false;
    // The list checked at the top may be out of date by now, so a refusal at this point is
    // reported as blocked by an order too.
    if (!deleted) {
        showMessage(guard, "offer_delete_blocked_by_order", AppSnackBarType::warning);
        co_return false;
    }
    co_await AppHaptics::success();
    co_return true;
}

QCoro::Task<bool> OfferDetailLifecycleHandler::createDiscountRequest(OfferDetailActionHost &host, Offer offer,
                                                                     auth::AppUser user)
{
    const OfferDetailHostGuard guard(host);
    const std::optional<DiscountRequest> created =
        co_await showDiscountRequestCreateSheet(guard.widget(), std::move(offer), std::move(user), true);
    // An empty result means no request was created, so no message is shown.
    if (!created || !guard.isOpen())
        co_return false;
    showMessage(guard, "discount_request_created_success", AppSnackBarType::info);
    co_return true;
}

QCoro::Task<void> OfferDetailLifecycleHandler::cancelDiscountRequest(OfferDetailActionHost &host, Reload reload,
                                                                     DiscountRequest request, auth::AppUser user)
{
    const OfferDetailHostGuard guard(host);
    co_await reload();
    // The failure is kept as a value because C++ doesn't allow co_await inside a catch block, and
    // the stale case has to await a reload.
    const Caught<DiscountRequest> cancelled =
        co_await caught(DiscountRequestController::cancelRequest(std::move(request), std::move(user)));
    if (cancelled.error) {
        // Only a stale state is dealt with here; any other error goes to whoever awaits this task.
        if (!isStaleState(cancelled.error))
            std::rethrow_exception(cancelled.error);
        co_await reportStale(guard, reload);
        co_return;
    }
    // The page is read again before the message, so the success text appears over the new state.
    co_await reload();
    showMessage(guard, "discount_request_cancelled_success", AppSnackBarType::info);
}

QCoro::Task<void> OfferDetailLifecycleHandler::rejectDiscountRequest(OfferDetailActionHost &host, Reload reload,
                                                                     DiscountRequest request, auth::AppUser user)
{
    const OfferDetailHostGuard guard(host);
    const std::optional<QString> reason = co_await showDiscountRequestRejectSheet(guard.widget());
    // An empty optional is a cancelled sheet. A closed page also stops here, before anything is
    // sent, even if a reason was entered.
    if (!reason || !guard.isOpen())
        co_return;
    // The request and user are moved into the call and can't be used afterwards; the steps below
    // need only the guard and the reload.
    const Caught<DiscountRequest> rejected =
        co_await caught(DiscountRequestController::rejectRequest(*reason, std::move(request), std::move(user)));
    if (rejected.error) {
        if (!isStaleState(rejected.error))
            std::rethrow_exception(rejected.error);
        co_await reportStale(guard, reload);
        co_return;
    }
    co_await reload();
    showMessage(guard, "discount_request_rejected_success", AppSnackBarType::info);
}

} // namespace features::offers
