/*
 * Carries out the asynchronous steps behind the revision detail screen: decisions go through the
 * controller, while orders, offers and revisions are read from the repositories. Results travel
 * back either through the close callback or as a return value that the page stores and redraws.
 * Offer screens are reached through one process-wide set of hooks, which has to be installed
 * first; an unset hook ends the step quietly.
 */
#include "features/orders/revisions/pages/order_revision_detail_handler.h"
#include "features/features_namespace.h"

#include "common/widgets/app_snack_bar.h"
#include "core/localization/label_translation.h"
#include "core/startup/app_repository_registry.h"
#include "features/offers/repositories/offer_repository.h"
#include "features/orders/revisions/order_revision_controller.h"
#include "features/orders/store/order_repository.h"
#include "features/orders/store/order_revision_repository.h"

#include <QPointer>
#include <QVariant>
#include "core/startup/hook_audit.h"

namespace features::orders {

namespace {

// A function-local static is built on first use, so the hooks exist even when other static
// initialisers ask for them early.
OrderRevisionDetailScreens &installedRevisionScreens()
{
    static OrderRevisionDetailScreens screens;
    return screens;
}

// Every hook of the struct has its line here; a new hook needs one too.
const core::HookAudit::Registration revisionDetailScreensAudit("OrderRevisionDetailScreens", [](core::HookAudit::Sheet &sheet) {
    const OrderRevisionDetailScreens &screens = installedRevisionScreens();
    sheet.coversStruct<OrderRevisionDetailScreens>();
    sheet.hook("openOffer", screens.openOffer);
    sheet.hook("editPricing", screens.editPricing);
});

} // namespace

void OrderRevisionDetailScreens::install(OrderRevisionDetailScreens screens)
{
    // Replaces the whole set, so a hook left empty in the argument becomes unset even if it was
    // installed before.
    installedRevisionScreens() = std::move(screens);
}

const OrderRevisionDetailScreens &OrderRevisionDetailScreens::current()
{
    return installedRevisionScreens();
}

QCoro::Task<void> OrderRevisionDetailHandler::approve(QWidget *context, StillShown stillShown, Close close,
                                                      std::shared_ptr<OrderRevisionController> controller,
                                                      OrderRevision revision)
{
    const QPointer<QWidget> guard(context);
    QCoro::Task<std::optional<Order>> approving = controller->approveRevision(std::move(revision));
    const std::optional<Order> order = co_await std::move(approving);
    // The guard turns null if the screen is deleted during the wait, so it is tested before
    // anything else. A refusal that arrives after the screen has closed is not reported.
    if (!guard || !stillShown())
        co_return;
    if (!order) {
        AppSnackBar::show(guard.data(), LabelTranslation::translate(QStringLiteral("order_revision_approve_failed")),
                          AppSnackBarType::alert);
        co_return;
    }
    close(QVariant::fromValue(*order));
}

QCoro::Task<void> OrderRevisionDetailHandler::cancelConfirmed(StillShown stillShown, Close close,
                                                              std::shared_ptr<OrderRevisionController> controller,
                                                              std::function<void(const Order &)> onOrderUpdated,
                                                              OrderRevision revision)
{
    QCoro::Task<std::optional<OrderRevisionCancelResult>> cancelling = controller->cancelRevision(std::move(revision));
    const std::optional<OrderRevisionCancelResult> result = co_await std::move(cancelling);
    if (!result || !stillShown())
        co_return;
    // The type of the close result tells the caller what happened:
    // OrderRevisionDetailPage::openForOrder() returns an order but treats a revision as none.
    if (!result->order) {
        close(QVariant::fromValue(result->revision));
        co_return;
    }
    // The listener hears of the order before the screen closes, so it already has the update when
    // the opener resumes.
    if (onOrderUpdated)
        onOrderUpdated(*result->order);
    close(QVariant::fromValue(*result->order));
}

QCoro::Task<std::optional<offers::Offer>> OrderRevisionDetailHandler::editPricing(QWidget *context, offers::Offer offer)
{
    // A copy, so that installing other screens during the wait cannot replace the function, or
    // what it captured, while it is running.
    const auto edit = OrderRevisionDetailScreens::current().editPricing;
    if (!edit || !context)
        co_return std::nullopt;
    QCoro::Task<std::optional<offers::Offer>> editing = edit(context, std::move(offer));
    std::optional<offers::Offer> saved = co_await std::move(editing);
    co_return saved;
}

QCoro::Task<std::optional<Order>> OrderRevisionDetailHandler::loadUpdatedOrder(QString orderId,
                                                                               std::optional<auth::AppUser> user)
{
    if (!user)
        co_return std::nullopt;
    QCoro::Task<std::optional<Order>> reading = AppRepositoryRegistry::orderRepository().getOrderById(std::move(orderId), user);
    std::optional<Order> order = co_await std::move(reading);
    co_return order;
}

QCoro::Task<std::optional<offers::Offer>> OrderRevisionDetailHandler::loadRevisionOffer(OrderRevision revision)
{
    const QString id = revision.revisionOfferId.value_or(QString());
    // A missing id and an empty one are treated alike and cost no read.
    if (id.isEmpty())
        co_return std::nullopt;
    QCoro::Task<std::optional<offers::Offer>> reading = AppRepositoryRegistry::offerRepository().getOfferById(id);
    std::optional<offers::Offer> offer = co_await std::move(reading);
    co_return offer;
}

QCoro::Task<std::optional<OrderRevision>> OrderRevisionDetailHandler::createOfferAndRefresh(
    std::function<QCoro::Task<void>(OrderRevision)> onCreateRevisionOffer, OrderRevision revision)
{
    // The callback must not be empty; the page checks that before calling. The revision is passed
    // as a copy because its id is still needed for the read below.
    QCoro::Task<void> creating = onCreateRevisionOffer(revision);
    co_await std::move(creating);
    QCoro::Task<std::optional<OrderRevision>> reading =
        AppRepositoryRegistry::orderRevisionRepository().getRevisionById(revision.id);
    // The offer flow returns nothing, so the stored revision is how its effect becomes visible. If
    // the flow throws, this read does not happen.
    std::optional<OrderRevision> stored = co_await std::move(reading);
    co_return stored;
}

QCoro::Task<void> OrderRevisionDetailHandler::openOffer(QWidget *context, offers::Offer offer)
{
    // Copied for the same reason as in editPricing().
    const auto open = OrderRevisionDetailScreens::current().openOffer;
    if (!open || !context)
        co_return;
    QCoro::Task<void> showing = open(context, std::move(offer));
    co_await std::move(showing);
}

} // namespace features::orders
