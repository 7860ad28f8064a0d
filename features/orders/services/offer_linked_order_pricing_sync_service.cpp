/*
 * Copies an offer's pricing into the orders that follow it and into their matching financial
 * records. A run loads the linked orders, takes one pricing snapshot of the offer, then handles
 * the orders one after another: skip or keep, look up the record, write. Both withPricing()
 * overloads take the same fields from that snapshot, so an order and a record repriced together
 * get equal values.
 */
#include "features/orders/services/offer_linked_order_pricing_sync_service.h"

#include "core/startup/app_repository_registry.h"
#include "core/firebase/firebase_bootstrap.h"
#include "features/auth/controllers/auth_controller.h"
#include "features/auth/utils/user_edit_policy.h"
#include "features/orders/services/order_source_offer_lookup.h"
#include "features/orders/utils/order_source_offer_pricing_snapshot.h"

#include <QDebug>

namespace features::orders {

namespace {

Order withPricing(const Order &order, const OrderSourceOfferPricingSnapshot &snapshot)
{
    Order changed = order;
    changed.sourceOfferCurrency = snapshot.currency;
    changed.sourceOfferIsVatFree = snapshot.isVatFree;
    changed.sourceOfferUnitPriceExclVat = snapshot.unitPriceExclVat;
    changed.sourceOfferUnitPriceInclVat = snapshot.unitPriceInclVat;
    changed.sourceOfferIsShippingExcluded = snapshot.isShippingExcluded;
    changed.sourceOfferIsAssemblyExcluded = snapshot.isAssemblyExcluded;
    changed.sourceOfferPaymentType = snapshot.paymentType;
    changed.sourceOfferExchangeRate = snapshot.exchangeRate;
    return changed;
}

FinancialRecord withPricing(const FinancialRecord &record, const OrderSourceOfferPricingSnapshot &snapshot)
{
    FinancialRecord::PricingChanges changes;
    changes.currency = snapshot.currency;
    changes.isVatFree = snapshot.isVatFree;
    changes.priceExclVat = snapshot.unitPriceExclVat;
    changes.priceInclVat = snapshot.unitPriceInclVat;
    changes.isShippingExcluded = snapshot.isShippingExcluded;
    changes.isAssemblyExcluded = snapshot.isAssemblyExcluded;
    changes.paymentType = snapshot.paymentType;
    changes.exchangeRate = snapshot.exchangeRate;
    // States outright that the offer has no exchange rate, since an empty optional alone could
    // also be read as leaving the record's rate unchanged.
    changes.clearExchangeRate = !snapshot.exchangeRate.has_value();
    return record.copyWith(changes);
}

// Records' prices are the firm's accounting: the back end lets only managers and the root change
// them, so anyone else's run leaves them for a manager's edit rather than failing every order.
bool mayRepriceRecords()
{
    // The device's own store has no one else to leave them to.
    if (!FirebaseBootstrap::isInitialized())
        return true;
    const std::optional<auth::AppUser> &user = auth::AuthController::instance().currentUser();
    // With nobody signed in this is false, so records keep their pricing.
    return user && (user->isManager() || auth::UserEditPolicy::isRootUser(*user));
}

} // namespace

OfferLinkedOrderPricingSyncService::OfferLinkedOrderPricingSyncService(OrderRepository *orders, FinancialRecordRepository *records)
    : orders_(orders)
    , records_(records)
{
}

QCoro::Task<int> OfferLinkedOrderPricingSyncService::syncFromOffer(offers::Offer offer)
{
    // The registry is consulted on each run, not in the constructor, and just for a store that was
    // not passed in.
    OrderRepository &orders = orders_ ? *orders_ : AppRepositoryRegistry::orderRepository();
    FinancialRecordRepository &records = records_ ? *records_ : AppRepositoryRegistry::financialRecordRepository();
    QCoro::Task<QList<Order>> loading = OrderSourceOfferLookup::loadOrdersForOffer(offer.id, &orders);
    const QList<Order> linked = co_await std::move(loading);
    const OrderSourceOfferPricingSnapshot snapshot = OrderSourceOfferPricingSnapshot::fromOffer(offer);
    // Decided once before the loop, so the whole run treats records the same way even if the
    // signed-in user changes during an await.
    const bool reprice = mayRepriceRecords();
    int updated = 0;
    for (const Order &order : linked) {
        if (order.status == OrderStatus::cancelled)
            continue;
        // The active offer wins over the one the order was made from. An order made from offer A
        // with B active is skipped when A is edited and passes when B is; without an active offer,
        // A counts.
        const QString followed = order.activeSourceOfferId.value_or(order.sourceOfferId);
        if (followed != offer.id)
            continue;
        QCoro::Task<std::optional<FinancialRecord>> lookup = records.getFinancialRecord(order.id, order.activeRevisionNumber);
        const std::optional<FinancialRecord> record = co_await std::move(lookup);
        std::optional<FinancialRecord> repriced;
        // The record has its own link to an offer, checked apart from the order's: a record held
        // by a different offer is left alone even though the order is updated.
        if (record && record->sourceOfferId == offer.id) {
            if (reprice)
                repriced = withPricing(*record, snapshot);
            else
                qDebug().noquote() << QStringLiteral("Financial record pricing left to a manager: ") + record->id;
        }
        // repriced is empty when there is no record, when it belongs to another offer or when this
        // user may not change it; the order is written in those cases too.
        QCoro::Task<void> writing = orders.updateSourceOfferPricing(withPricing(order, snapshot), std::move(repriced));
        co_await std::move(writing);
        // Counts orders, not records, once the write has finished. Of four linked orders, one
        // cancelled and one following another offer, the result is 2.
        ++updated;
    }
    co_return updated;
}

} // namespace features::orders
