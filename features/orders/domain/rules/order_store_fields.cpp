/*
 * Turns orders and financial records into the field maps and updates that are written to the
 * store. The pricing maps pair a fixed key list with values by position, and a missing optional
 * value becomes a deletion. Whole-order changes instead compare the stored forms of two orders,
 * and the same conversion run there and back shows what a reader would get.
 */
#include "features/orders/domain/rules/order_store_fields.h"

#include "cloud/documents/field_value.h"
#include "core/utils/shown_copy_update.h"
#include "features/orders/domain/order_json.h"

#include <set>

namespace features::orders {

namespace {

// Leaving the key out would keep the old stored value, so a missing value is sent as an explicit
// deletion.
template <class T>
cloud::Value valueOrDelete(const std::optional<T> &value)
{
    if (!value)
        return cloud::FieldValue::deleteField();
    return cloud::Value(*value);
}

} // namespace

const QStringList &OrderStoreFields::sourceOfferPricingKeys()
{
    // The order is binding: sourceOfferPricing takes these keys by index 0 to 7, so moving one
    // here without moving its value there would store a price under the wrong name.
    static const QStringList keys = {
        QStringLiteral("sourceOfferCurrency"),           QStringLiteral("sourceOfferIsVatFree"),
        QStringLiteral("sourceOfferUnitPriceExclVat"),   QStringLiteral("sourceOfferUnitPriceInclVat"),
        QStringLiteral("sourceOfferIsShippingExcluded"), QStringLiteral("sourceOfferIsAssemblyExcluded"),
        QStringLiteral("sourceOfferPaymentType"),        QStringLiteral("sourceOfferExchangeRate"),
    };
    return keys;
}

const QStringList &OrderStoreFields::recordPricingKeys()
{
    // Bound by position to recordPricing in the same way.
    static const QStringList keys = {
        QStringLiteral("currency"),           QStringLiteral("isVatFree"),          QStringLiteral("priceExclVat"),
        QStringLiteral("priceInclVat"),       QStringLiteral("isShippingExcluded"), QStringLiteral("isAssemblyExcluded"),
        QStringLiteral("paymentType"),        QStringLiteral("exchangeRate"),
    };
    return keys;
}

cloud::MapValue OrderStoreFields::sourceOfferPricing(const Order &order)
{
    const QStringList &k = sourceOfferPricingKeys();
    // All eight are optional on the order, so an order with no offer pricing yields eight
    // deletions.
    return {
        {k[0], valueOrDelete(order.sourceOfferCurrency)},
        {k[1], valueOrDelete(order.sourceOfferIsVatFree)},
        {k[2], valueOrDelete(order.sourceOfferUnitPriceExclVat)},
        {k[3], valueOrDelete(order.sourceOfferUnitPriceInclVat)},
        {k[4], valueOrDelete(order.sourceOfferIsShippingExcluded)},
        {k[5], valueOrDelete(order.sourceOfferIsAssemblyExcluded)},
        {k[6], valueOrDelete(order.sourceOfferPaymentType)},
        {k[7], valueOrDelete(order.sourceOfferExchangeRate)},
    };
}

cloud::MapValue OrderStoreFields::recordPricing(const FinancialRecord &record)
{
    const QStringList &k = recordPricingKeys();
    // Only the exchange rate is optional on a record; the other seven are written even when they
    // are zero, false or empty.
    return {
        {k[0], cloud::Value(record.currency)},
        {k[1], cloud::Value(record.isVatFree)},
        {k[2], cloud::Value(record.priceExclVat)},
        {k[3], cloud::Value(record.priceInclVat)},
        {k[4], cloud::Value(record.isShippingExcluded)},
        {k[5], cloud::Value(record.isAssemblyExcluded)},
        {k[6], cloud::Value(record.paymentType)},
        {k[7], valueOrDelete(record.exchangeRate)},
    };
}

std::vector<std::pair<cloud::FieldPath, cloud::Value>> OrderStoreFields::orderUpdates(const Order &before, const Order &after)
{
    // Both orders are compared in their stored form, so a difference that OrderJson does not write
    // produces no update.
    return core::ShownCopyUpdate::changedFields(OrderJson::toFirestore(before), OrderJson::toFirestore(after));
}

Order OrderStoreFields::asStored(const Order &order)
{
    // The id is handed over separately from the fields. Whatever toFirestore leaves out is not
    // carried over from `order`.
    return OrderJson::fromFirestore(order.id, OrderJson::toFirestore(order));
}

} // namespace features::orders
