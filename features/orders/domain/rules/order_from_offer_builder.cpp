/*
 * Copies an offer into one new order for each free unit. What holds for the whole offer, such as
 * quantity, grants and notes, is worked out once before the loop; inside it each order gets its
 * own id, number, unit index and price share. The orders are only returned, and `occupancy` stays
 * as it was.
 */
#include "features/orders/domain/rules/order_from_offer_builder.h"

#include "features/offers/domain/record_access_policy.h"
#include "features/orders/domain/rules/order_offer_unit_availability.h"
#include "features/orders/domain/rules/order_source_offer_pricing_snapshot.h"

#include <QUuid>

namespace features::orders {

QList<Order> OrderFromOfferBuilder::build(const QList<Order> &occupancy, const offers::Offer &offer, OrderPriority priority,
                                          const QString &specialNotes, const std::optional<QString> &ownerId,
                                          cloud::Timestamp createdAt)
{
    const qint64 quantity = OrderOfferUnitAvailability::quantityOf(offer);
    const QStringList grants = offers::RecordAccessPolicy::initialOrderGrantsFromOffer(ownerId, offer);
    const QString notes = specialNotes.trimmed();

    QList<Order> orders;
    // Free units are judged by `occupancy` alone, so a list that misses an existing order can hand
    // out its unit a second time. With no free unit the result is empty.
    for (const qint64 unit : OrderOfferUnitAvailability::availableUnitIndices(offer, occupancy)) {
        // Each unit its share of the offer's totals, so the orders of an offer add up to it.
        const OrderSourceOfferPricingSnapshot pricing = OrderSourceOfferPricingSnapshot::forShare(offer, unit);
        Order order;
        order.id = QUuid::createUuid().toString(QUuid::WithoutBraces);
        order.sourceOfferId = offer.id;
        // Uses the offer's full quantity, not the count of free units, so the number does not
        // depend on which orders already exist.
        order.sourceOfferNumber = OrderSourceOfferNumber::forUnit(offer.offerNumber, quantity, unit);
        order.sourceOfferUnitIndex = unit;
        order.sourceOfferQuantity = quantity;
        // An offer without a valid date leaves the order's date field untouched instead of
        // converting an invalid date.
        if (offer.date.isValid())
            order.sourceOfferDate = cloud::Timestamp::fromDateTime(offer.date);
        order.sourceOfferCurrency = pricing.currency;
        order.sourceOfferIsVatFree = pricing.isVatFree;
        order.sourceOfferUnitPriceExclVat = pricing.unitPriceExclVat;
        order.sourceOfferUnitPriceInclVat = pricing.unitPriceInclVat;
        order.sourceOfferIsShippingExcluded = pricing.isShippingExcluded;
        order.sourceOfferIsAssemblyExcluded = pricing.isAssemblyExcluded;
        order.sourceOfferPaymentType = pricing.paymentType;
        order.sourceOfferExchangeRate = pricing.exchangeRate;
        order.thicknessSnapshot = offer.thicknessSnapshot;
        order.customerTitle = offer.customerTitle;
        order.city = offer.city;
        order.contactName = offer.contactName;
        order.contactPhone = offer.contactPhone;
        order.aFull = offer.aFull;
        order.aHalf = offer.aHalf;
        order.bFull = offer.bFull;
        order.bHalf = offer.bHalf;
        order.hFull = offer.hFull;
        order.hHalf = offer.hHalf;
        order.isStainless = offer.isStainless;
        order.isOfficial = offer.isOfficial;
        order.hasModuleConfiguration = offer.hasModuleConfiguration;
        order.legacyLengthM = offer.length;
        order.legacyWidthM = offer.width;
        order.legacyHeightM = offer.height;
        order.volume = offer.volume;
        order.material = offer.material;
        // One order stands for one tank: an offer for three tanks, all free, gives three orders
        // with quantity 1, each with 3 as its `sourceOfferQuantity`.
        order.quantity = 1;
        order.specialNotes = notes;
        order.priority = priority;
        // OrderApprovalPolicy accepts an order only in this status. No work-order number is set
        // here.
        order.status = OrderStatus::pendingApproval;
        order.createdAt = createdAt;
        order.createdByUserId = ownerId;
        order.visibleToUserIds = grants;
        orders << order;
    }
    return orders;
}

} // namespace features::orders
