/*
 * Answers whether an offer can be turned into orders, builds those orders, passes creation
 * requests to the order repository and holds the saving flag. The flag lives in the single
 * instance and changes are announced by signal; everything else is static and keeps no state, so
 * callers pass in the orders, offer and user to be judged.
 */
#include "features/orders/creation/create_order_controller.h"

#include "common/utils/contact_phone_number.h"
#include "core/startup/app_repository_registry.h"
#include "core/utils/app_clock.h"
#include "features/auth/utils/current_user.h"
#include "features/offers/utils/offer_deliverables_policy.h"
#include "features/offers/domain/offer_visibility.h"
#include "features/orders/store/order_repository.h"
#include "features/orders/domain/rules/order_from_offer_builder.h"
#include "features/orders/domain/rules/order_offer_unit_availability.h"
#include "features/orders/domain/rules/order_visibility.h"

namespace features::orders {

CreateOrderController &CreateOrderController::instance()
{
    static CreateOrderController controller;
    return controller;
}

void CreateOrderController::setSubmitting(bool submitting)
{
    // Only a real change is announced. The flag is a plain bool, not a count: the first `false`
    // clears it for everybody, so overlapping runs must be kept out beforehand.
    if (submitting_ == submitting)
        return;
    submitting_ = submitting;
    Q_EMIT submittingChanged(submitting);
}

bool CreateOrderController::canCreateFromOffer(const QList<Order> &existingOrders, const offers::Offer &offer,
                                               bool discountRequestPending, const std::optional<auth::AppUser> &user)
{
    // The user is tested first because the next check dereferences it; signed out means false.
    return user && OrderVisibility::canCreateOrder(*user) && offers::OfferDeliverablesPolicy::canGeneratePdf(discountRequestPending)
        && OrderOfferUnitAvailability::canCreateFromOffer(offer, existingOrders);
}

QList<Order> CreateOrderController::buildOrdersFromOffer(const QList<Order> &existingOrders, const offers::Offer &offer,
                                                         OrderPriority priority, const QString &specialNotes)
{
    const std::optional<QString> owner = offers::OfferOwnerIdentity::currentOwnerId(auth::CurrentUser::get());
    // The clock is read once, so the whole batch shares one timestamp.
    const cloud::Timestamp now = cloud::Timestamp::fromMicrosecondsSinceEpoch(core::AppClock::instance().nowMicroseconds());
    return OrderFromOfferBuilder::build(existingOrders, offer, priority, specialNotes, owner, now);
}

QCoro::Task<OrderCreationOutcome> CreateOrderController::createOrders(OrderCreationRequest request)
{
    QCoro::Task<OrderCreationOutcome> creating = AppRepositoryRegistry::orderRepository().createOrdersFromOffer(std::move(request));
    OrderCreationOutcome outcome = co_await std::move(creating);
    co_return outcome;
}

std::optional<QString> CreateOrderController::validateRequiredContactName(const QString &text)
{
    if (text.trimmed().isEmpty())
        return QStringLiteral("order_create_contact_name_required");
    return std::nullopt;
}

std::optional<QString> CreateOrderController::validateRequiredPhone(const QString &text, const QString &country)
{
    // Blank text is answered here, so only text with content reaches the number check, which
    // receives it untrimmed.
    if (text.trimmed().isEmpty())
        return QStringLiteral("order_create_phone_required");
    return common::ContactPhoneNumber::validateOptional(text, country);
}

} // namespace features::orders
