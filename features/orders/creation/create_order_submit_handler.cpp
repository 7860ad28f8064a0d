/*
 * Carries one submit of the create-order screen from the typed text to the closed screen. submit()
 * takes the saving flag, works out the occupied units, has the controller make the orders, then
 * runs the list's reload hook and pops the route. Failures of the occupancy lookup and of the
 * reload are only logged, while a failed creation reaches the caller. validateContactInput() is a
 * step of its own that submit() does not repeat, so callers run it first.
 */
#include "features/orders/creation/create_order_submit_handler.h"

#include "common/utils/contact_phone_number.h"
#include "core/utils/caught.h"
#include "core/utils/error_description.h"
#include "features/orders/creation/create_order_controller.h"
#include "features/orders/store/order_source_offer_lookup.h"
#include "features/orders/domain/rules/order_create_contact_policy.h"
#include "features/orders/domain/rules/order_offer_unit_availability.h"
#include "ui/navigation/app_navigator.h"

#include <QDebug>
#include <QVariant>
#include "core/startup/hook_audit.h"

namespace features::orders {

namespace {

// The function-local static is built on the first call, so the hook exists for whoever asks first:
// the setter, the audit or a submit.
std::function<QCoro::Task<void>()> &ordersListReload()
{
    static std::function<QCoro::Task<void>()> reload;
    return reload;
}

const core::HookAudit::Registration createOrderSubmitAudit("CreateOrderSubmitHandler", [](core::HookAudit::Sheet &sheet) {
    sheet.hook("ordersListReload", ordersListReload());
});

// The flag ends false however the submit ends.
struct SubmittingScope {
    SubmittingScope() { CreateOrderController::instance().setSubmitting(true); }
    ~SubmittingScope() { CreateOrderController::instance().setSubmitting(false); }
    // A copy's destructor would clear the flag while the original's run is still going.
    SubmittingScope(const SubmittingScope &) = delete;
    SubmittingScope &operator=(const SubmittingScope &) = delete;
};

QCoro::Task<QList<Order>> occupancyOf(QList<Order> existingOrders, QString offerId)
{
    QCoro::Task<Caught<QList<Order>>> looking = caught(OrderSourceOfferLookup::loadOrdersForOffer(offerId));
    Caught<QList<Order>> lookup = co_await std::move(looking);
    if (lookup.error) {
        qDebug().noquote() << QStringLiteral("Create order occupancy lookup failed: ") + core::describeError(lookup.error);
        co_return existingOrders;
    }
    co_return OrderOfferUnitAvailability::mergeById(existingOrders, *lookup.value);
}

QCoro::Task<void> reloadOrdersList()
{
    // Copied into this coroutine because the reload may suspend: a setOrdersListReload() in the
    // meantime would otherwise destroy a closure whose captures are still in use.
    const std::function<QCoro::Task<void>()> reload = ordersListReload();
    if (!reload)
        co_return;
    QCoro::Task<Caught<void>> reloading = caught(reload());
    Caught<void> reloaded = co_await std::move(reloading);
    // Not passed on: the orders are already made by now, and the screen should still close.
    if (reloaded.error)
        qDebug().noquote() << QStringLiteral("Create order reload failed: ") + core::describeError(reloaded.error) + QLatin1Char('\n');
}

} // namespace

CreateOrderContactValidationResult CreateOrderSubmitHandler::validateContactInput(const QString &name, const QString &phone,
                                                                                  const offers::Offer &offer,
                                                                                  const QString &country)
{
    if (!OrderCreateContactPolicy::needsContactCapture(offer))
        return {true, false};
    bool valid = true;
    // A returned key means failure. The key itself is dropped here; the result says only that
    // errors are to be shown.
    if (OrderCreateContactPolicy::needsContactName(offer) && CreateOrderController::validateRequiredContactName(name))
        valid = false;
    if (OrderCreateContactPolicy::needsContactPhone(offer) && CreateOrderController::validateRequiredPhone(phone, country))
        valid = false;
    return valid ? CreateOrderContactValidationResult{true, false} : CreateOrderContactValidationResult{false, true};
}

void CreateOrderSubmitHandler::setOrdersListReload(std::function<QCoro::Task<void>()> reload)
{
    ordersListReload() = std::move(reload);
}

QCoro::Task<OrderCreationOutcome> CreateOrderSubmitHandler::submit(QString name, QString phone, QWidget *context,
                                                                   QList<Order> existingOrders, std::function<bool()> isStillShown,
                                                                   offers::Offer offer, QString country, OrderPriority priority,
                                                                   QString notes)
{
    if (CreateOrderController::instance().isSubmitting())
        co_return OrderCreationOutcome();
    // Nothing suspends between the check above and this line, so no second submit on this thread
    // slips in. The scope lasts through the reload and the pop, and ends before the awaiting
    // caller resumes.
    const SubmittingScope submitting;

    OrderCreationRequest request;
    request.contactName = name.trimmed();
    request.contactPhone = ContactPhoneNumber::normalizeInputToE164(phone, country);
    request.priority = priority;
    request.specialNotes = notes;
    // Has to precede the move of the offer below, because the lookup needs its id.
    QCoro::Task<QList<Order>> counting = occupancyOf(existingOrders, offer.id);
    request.knownOrders = co_await std::move(counting);
    request.offer = std::move(offer);

    QCoro::Task<Caught<OrderCreationOutcome>> making = caught(CreateOrderController::createOrders(std::move(request)));
    Caught<OrderCreationOutcome> made = co_await std::move(making);
    if (made.error) {
        qDebug().noquote() << QStringLiteral("Create order save failed: ") + core::describeError(made.error) + QLatin1Char('\n');
        // Leaving by exception also ends the scope above, so the flag is cleared.
        std::rethrow_exception(made.error);
    }
    const OrderCreationOutcome outcome = std::move(*made.value);
    // An empty `isStillShown` counts as not shown: no reload and no pop.
    if (!outcome.created.isEmpty() && isStillShown && isStillShown()) {
        QCoro::Task<void> reloading = reloadOrdersList();
        co_await std::move(reloading);
        // Asked again because the page may have gone during the reload; `context` is a raw pointer
        // and is used only after this answer.
        if (isStillShown())
            AppNavigator::popRouteOf(context, QVariant::fromValue(outcome.created.first()));
    }
    co_return outcome;
}

} // namespace features::orders
