/*
 * Carries out the page's actions that lead somewhere else: to the PDF, the price page, a new order
 * or an existing one. Each method wraps the host in an OfferDetailHostGuard and takes the context
 * widget from it; where a method goes on to use the page after a wait, it asks the guard again.
 * Price editing is a chain of permission check, session preparation, pushed page and message, with
 * a PDF step added for a discount request. The order actions call the hooks in
 * OfferDetailOrderLinks and then await the caller's reload.
 */
#include "features/features_namespace.h"
#include "features/offers/pages/offer_detail/offer_detail_navigation_handler.h"

#include "common/widgets/app_snack_bar.h"
#include "core/localization/label_translation.h"
#include "features/offers/controllers/edit_offer_controller.h"
#include "features/offers/models/edit_offer_context.h"
#include "features/offers/pages/offer_detail/offer_detail_capabilities.h"
#include "features/offers/pages/offer_detail/offer_detail_host_guard.h"
#include "features/offers/pages/offer_detail/offer_detail_order_links.h"
#include "features/offers/pages/offer_detail/offer_linked_orders_picker_sheet.h"
#include "features/offers/pages/price_adjustment/price_adjustment_page.h"
#include "features/offers/services/offer_deliverables_service.h"
#include "features/offers/utils/discount_request_policy.h"
#include "features/offers/domain/offer_edit_policy.h"
#include "ui/navigation/app_navigator.h"
#include "ui/navigation/app_page_route.h"

#include <QCoroFuture>

namespace features::offers {

namespace {

// Asks the guard itself, so a caller may report a result after a wait without checking first; the
// message is dropped when the page has closed.
void showMessage(const OfferDetailHostGuard &guard, const char *key, AppSnackBarType type)
{
    if (guard.isOpen())
        AppSnackBar::show(guard.widget(), LabelTranslation::translate(QString::fromLatin1(key)), type);
}

// Not a coroutine: the builder is made and handed over outside of any co_await expression.
std::optional<QFuture<QVariant>> pushPriceAdjustmentRoute(QWidget *context, const EditOfferContext &editContext)
{
    // A null context or a missing navigator gives nullopt, which pushPriceAdjustment passes on
    // just like a page left without saving.
    AppNavigator *navigator = context ? AppNavigator::of(context) : nullptr;
    if (!navigator)
        return std::nullopt;
    // The builder holds its own copy of the context, so the page can be built after the caller's
    // argument is gone.
    return navigator->push(
        new AppPageRoute([editContext]() -> QWidget * { return new PriceAdjustmentPage(editContext); }));
}

// The saved offer the price page was popped with; none when it was left without saving.
QCoro::Task<std::optional<Offer>> pushPriceAdjustment(QWidget *context, EditOfferContext editContext)
{
    std::optional<QFuture<QVariant>> closed = pushPriceAdjustmentRoute(context, editContext);
    if (!closed)
        co_return std::nullopt;
    const QVariant result = co_await *closed;
    // Only a variant that holds exactly an Offer counts as saved; leaving the page in another way
    // brings an empty or different result.
    if (result.metaType() != QMetaType::fromType<Offer>())
        co_return std::nullopt;
    co_return result.value<Offer>();
}

} // namespace

// The service's answer is handed back unchanged, so putting the returned offer on the page is left
// to the caller.
QCoro::Task<std::optional<Offer>> OfferDetailNavigationHandler::openPdf(OfferDetailActionHost &host, Offer offer)
{
    const OfferDetailHostGuard guard(host);
    co_return co_await OfferDeliverablesService::openPdfWithArchiveOnce(guard.widget(), std::move(offer));
}

QCoro::Task<std::optional<Offer>> OfferDetailNavigationHandler::openEditPricing(
    OfferDetailActionHost &host, bool hasActiveLinkedOrder, Offer offer, std::optional<DiscountRequest> discountRequest)
{
    const OfferDetailHostGuard guard(host);
    const std::optional<auth::AppUser> user = host.currentUser();
    // A given request is judged by the discount policy alone; hasActiveLinkedOrder and the
    // ordinary edit policy count only when there is none.
    const bool allowed = discountRequest ? DiscountRequestPolicy::canFulfillDiscountRequest(*discountRequest, user)
                                         : OfferEditPolicy::canEditOfferPricing(offer, user, hasActiveLinkedOrder);
    if (!allowed) {
        showMessage(guard, "offer_edit_legacy_blocked", AppSnackBarType::warning);
        co_return std::nullopt;
    }
    // The wait may outlast the page, so the guard is asked again before the price page is pushed.
    co_await EditOfferController::prepareEditSession(offer);
    if (!guard.isOpen())
        co_return std::nullopt;
    EditOfferContext editContext{offer, std::nullopt, std::nullopt};
    // These two fields tie the edit to the request. In an ordinary edit both stay nullopt.
    if (discountRequest) {
        editContext.discountRequestId = discountRequest->id;
        editContext.discountRequestReason = discountRequest->reason;
    }
    const std::optional<Offer> saved = co_await pushPriceAdjustment(guard.widget(), std::move(editContext));
    // The caller also gets nullopt when an offer was saved but the page closed meanwhile, since
    // there is no page left to update.
    if (!saved || !guard.isOpen())
        co_return std::nullopt;
    // An ordinary edit ends here without touching the PDF; only a fulfilled request goes on to the
    // rebuild and the archive.
    if (!discountRequest) {
        showMessage(guard, "offer_edit_save_success", AppSnackBarType::info);
        co_return saved;
    }
    // The message comes first: the rebuild and the archive e-mail may take a while.
    showMessage(guard, "discount_request_completed_success", AppSnackBarType::info);
    // The PDF is made without opening the viewer. The caller gets the service's offer and not
    // `saved`, because the service may hand back a newer state.
    OfferDeliverablesService::Options options;
    options.openPdfViewer = false;
    co_return co_await OfferDeliverablesService::generatePdfAndArchive(guard.widget(), *saved, options);
}

// `reload` is called unchecked and must be set. It runs after the hook returns whether or not an
// order was made, because the hook has no result that would tell the two apart.
QCoro::Task<void> OfferDetailNavigationHandler::openCreateOrder(OfferDetailActionHost &host,
                                                                QList<OfferLinkedOrder> linkedOrders, Offer offer,
                                                                std::optional<DiscountRequest> pendingDiscountRequest,
                                                                Reload reload)
{
    const OfferDetailHostGuard guard(host);
    const OfferDetailOrderLinks &links = OfferDetailOrderLinks::current();
    if (!links.openCreateOrder)
        co_return;
    // The list may have changed since the button was drawn: another unit may be taken by now.
    const OfferDetailCapabilities capabilities =
        OfferDetailCapabilities::resolve(linkedOrders, offer, pendingDiscountRequest, host.currentUser());
    if (!capabilities.isCreateOrderEnabled)
        co_return;
    co_await links.openCreateOrder(guard.widget(), std::move(offer), std::move(linkedOrders));
    co_await reload();
}

QCoro::Task<void> OfferDetailNavigationHandler::openLinkedOrders(QList<OfferLinkedOrder> orders,
                                                                 OfferDetailActionHost &host, Reload reload)
{
    const OfferDetailHostGuard guard(host);
    const OfferDetailOrderLinks &links = OfferDetailOrderLinks::current();
    // first() below needs a non-empty list, and the hook is empty until the links are installed.
    if (orders.isEmpty() || !links.openOrderDetail)
        co_return;
    // A single order needs no choice, so the picker and its wait are skipped. With two or more, a
    // dismissed picker ends the action without a reload.
    OfferLinkedOrder chosen = orders.first();
    if (orders.size() > 1) {
        const std::optional<OfferLinkedOrder> picked = co_await showOfferLinkedOrdersPickerSheet(guard.widget(), orders);
        if (!picked || !guard.isOpen())
            co_return;
        chosen = *picked;
    }
    co_await links.openOrderDetail(guard.widget(), chosen.id);
    co_await reload();
}

} // namespace features::offers
