/*
 * Stores orders as JSON texts in one preferences list and answers order queries by scanning it.
 * Queries that need orders run through one scan that parses each entry and applies a filter;
 * viewer rules, unit order and display order are applied to its result. Saving, visibility changes
 * and order creation end in the same upsert, while deletion rewrites the list itself. The scope
 * decides whether a failed save or deletion reaches the caller. Creating orders from an offer also
 * reads the current user and the clock, and may save the offer before the first order is stored.
 */
#include "features/orders/store/local_order_repository.h"

#include "core/startup/app_repository_registry.h"
#include "core/stores/firm_cache_key.h"
#include "core/utils/app_clock.h"
#include "features/auth/utils/current_user.h"
#include "features/offers/repositories/offer_repository.h"
#include "features/offers/domain/offer_visibility.h"
#include "features/orders/store/order_source_offer_lookup.h"
#include "features/orders/domain/rules/order_create_contact_policy.h"
#include "features/orders/domain/rules/order_from_offer_builder.h"
#include "features/orders/domain/rules/order_offer_unit_availability.h"
#include "core/stores/local_preferences.h"
#include "core/utils/error_description.h"
#include "core/utils/format_exception.h"
#include "features/orders/domain/order_json.h"
#include "features/orders/store/device_list_cache.h"
#include "features/orders/list/order_list_sort.h"
#include "features/orders/domain/rules/order_visibility.h"

#include <QDebug>
#include <QJsonArray>

#include <algorithm>
#include <stdexcept>

namespace features::orders {

namespace {

void logLocalOrder(const char *prefix, const QString &text)
{
    qDebug().noquote() << QString::fromLatin1(prefix) + text;
}

// Orders by unit index; the stable sort leaves orders of the same unit in cache order. Indices 2,
// 0, 2 come out as 0, 2, 2, with the two orders of unit 2 still in the sequence they were stored.
QList<Order> cachedOrdersByUnit(QList<Order> orders)
{
    std::stable_sort(orders.begin(), orders.end(),
                     [](const Order &a, const Order &b) { return a.sourceOfferUnitIndex < b.sourceOfferUnitIndex; });
    return orders;
}

QList<Order> cachedVisibleSorted(QList<Order> orders, const auth::AppUser &viewer)
{
    return OrderListSort::sortOrdersForDisplay(OrderVisibility::filterForViewer(std::move(orders), viewer));
}

} // namespace

LocalOrderRepository::LocalOrderRepository(Scope scope)
    : FirmScopedDeviceCache(scope)
{
}

void LocalOrderRepository::clearFirmCaches()
{
    // Must stay qualified, since an unqualified call would recurse into this function. The base
    // call is not given the backup key, hence the second clearing.
    FirmScopedDeviceCache::clearFirmCaches();
    core::FirmCacheKey::clearAll(DeviceListCache::backupBaseFor(kStorageKey));
}

// The scan behind the order queries. An empty keep lets every readable order through. No storage
// key and an unreadable list both give an empty result, so a caller that has to tell "no orders"
// from "cannot read" must check the list itself, as hasLinkedOrderForOffer does.
QList<Order> LocalOrderRepository::cachedOrdersWith(const std::function<bool(const Order &)> &keep) const
{
    const std::optional<QString> key = storageKey();
    if (!key)
        return {};
    const std::optional<QStringList> entries = DeviceListCache::readList(*key);
    if (!entries) {
        logLocalOrder("Error getting saved orders locally: ", QStringLiteral("the saved orders are not a list of texts"));
        return {};
    }
    QList<Order> orders;
    for (const QString &entry : *entries) {
        // The filter runs inside the try as well, so a standard exception thrown by keep drops
        // that entry instead of ending the scan.
        try {
            Order order = OrderJson::fromJson(DeviceListCache::parseEntry(entry));
            if (!keep || keep(order))
                orders.append(std::move(order));
        } catch (const std::exception &) {
            // One damaged entry never hides the others.
            logLocalOrder("Unreadable saved order skipped: ", describeError(std::current_exception()));
        }
    }
    return orders;
}

QList<Order> LocalOrderRepository::cachedOrders() const
{
    return cachedOrdersWith({});
}

OrderWatch LocalOrderRepository::watchOrders(std::optional<auth::AppUser> viewer, OrdersCallback onOrders, ErrorCallback onError)
{
    const std::shared_ptr<bool> active = deliverOnce(getOrders(std::move(viewer)), std::move(onOrders), std::move(onError));
    return OrderWatch([active] { *active = false; }, active);
}

QCoro::Task<QList<Order>> LocalOrderRepository::getOrders(std::optional<auth::AppUser> viewer)
{
    // Without a viewer visibility cannot be judged, so the answer is empty rather than the full
    // list.
    if (!viewer)
        co_return QList<Order>();
    co_return cachedVisibleSorted(cachedOrders(), *viewer);
}

QCoro::Task<std::optional<Order>> LocalOrderRepository::getOrderById(QString id, std::optional<auth::AppUser> viewer)
{
    if (!viewer)
        co_return std::nullopt;
    // The first order with the id decides. A hidden order gives the same empty answer as a missing
    // one, so the caller cannot tell them apart.
    const QList<Order> found = cachedOrdersWith([&id](const Order &order) { return order.id == id; });
    if (found.isEmpty() || !OrderVisibility::canViewOrder(found.first(), *viewer))
        co_return std::nullopt;
    co_return found.first();
}

void LocalOrderRepository::store(const Order &order) const
{
    const std::optional<QString> key = storageKey();
    if (!key)
        return;
    DeviceListCache::Writes writes;
    // The list is fetched for rewriting, not through cachedOrdersWith, which would leave out
    // entries it cannot parse and so lose them on the write below.
    QStringList entries = DeviceListCache::listForRewrite(*key, writes);
    DeviceListCache::upsert(entries, order.id, DeviceListCache::encode(OrderJson::toJson(order)));
    DeviceListCache::write(*key, QJsonArray::fromStringList(entries), std::move(writes));
    logLocalOrder("Order successfully saved locally: ", order.id);
}

QCoro::Task<void> LocalOrderRepository::saveOrder(Order order)
{
    try {
        store(order);
    } catch (const std::exception &) {
        logLocalOrder("Error saving order locally: ", describeError(std::current_exception()));
        // In the local-only mode this list is the order's only home.
        if (scope() == Scope::device)
            throw;
    }
    co_return;
}

// Unlike saveOrder, this swallows a standard exception in both scopes, and being no coroutine it
// has finished the attempt when it returns.
void LocalOrderRepository::keepStoredOrder(const Order &order)
{
    try {
        store(order);
    } catch (const std::exception &) {
        logLocalOrder("Error saving order locally: ", describeError(std::current_exception()));
    }
}

QCoro::Task<void> LocalOrderRepository::deleteOrder(QString id)
{
    const std::optional<QString> key = storageKey();
    if (!key)
        co_return;
    try {
        DeviceListCache::Writes writes;
        QStringList kept;
        // Entries are compared by id without being parsed into orders, and each one with this id
        // is left out, duplicates included. An unknown id is no error: the list is written back
        // with the same entries.
        for (const QString &entry : DeviceListCache::listForRewrite(*key, writes)) {
            if (DeviceListCache::entryId(entry) != id)
                kept << entry;
        }
        DeviceListCache::write(*key, QJsonArray::fromStringList(kept), std::move(writes));
    } catch (const std::exception &) {
        logLocalOrder("Error deleting order locally: ", describeError(std::current_exception()));
        if (scope() == Scope::device)
            throw;
        co_return;
    }
    logLocalOrder("Order successfully deleted locally: ", id);
}

// Reads the stored order, replaces its user ids and saves the whole order again, so saveOrder's
// failure rules apply here too. An unknown order id is ignored and creates nothing.
QCoro::Task<void> LocalOrderRepository::updateVisibleToUserIds(QString orderId, QStringList userIds)
{
    const QList<Order> found = cachedOrdersWith([&orderId](const Order &order) { return order.id == orderId; });
    if (found.isEmpty())
        co_return;
    Order changed = found.first();
    changed.visibleToUserIds = std::move(userIds);
    QCoro::Task<void> saving = saveOrder(std::move(changed));
    co_await std::move(saving);
}

QCoro::Task<QList<Order>> LocalOrderRepository::getOrdersBySourceOfferId(QString offerId)
{
    co_return cachedOrdersByUnit(cachedOrdersWith([&offerId](const Order &order) { return order.sourceOfferId == offerId; }));
}

QCoro::Task<QList<Order>> LocalOrderRepository::getOrdersByActiveSourceOfferId(QString offerId)
{
    co_return cachedOrdersByUnit(cachedOrdersWith([&offerId](const Order &order) { return order.activeSourceOfferId == offerId; }));
}

QCoro::Task<bool> LocalOrderRepository::hasLinkedOrderForOffer(QString offerId)
{
    // cachedOrdersWith would turn an unreadable list into an empty one, and the answer would be a
    // false "no linked order". Throwing keeps that case apart. A missing storage key still answers
    // false.
    const std::optional<QString> key = storageKey();
    if (key && !DeviceListCache::readList(*key))
        throw core::FormatException(QStringLiteral("the saved orders are not a list of texts"));
    const QList<Order> naming =
        cachedOrdersWith([&offerId](const Order &order) { return order.sourceOfferId == offerId || order.activeSourceOfferId == offerId; });
    co_return !naming.isEmpty();
}

OrderWatch LocalOrderRepository::watchOrdersForAssemblyPlan(std::optional<auth::AppUser> viewer, OrdersCallback onOrders,
                                                            ErrorCallback onError)
{
    // The repository and the flag are parameters, not captures, because a coroutine copies its
    // parameters into its own frame while captures stay in the lambda object. The repository
    // itself is held by plain pointer and must outlive the task.
    auto planned = [](LocalOrderRepository *self, bool hasViewer) -> QCoro::Task<QList<Order>> {
        if (!hasViewer)
            co_return QList<Order>();
        co_return self->cachedOrdersWith([](const Order &order) { return order.plannedAssemblyDate.has_value(); });
    };
    const std::shared_ptr<bool> active = deliverOnce(planned(this, viewer.has_value()), std::move(onOrders), std::move(onError));
    return OrderWatch([active] { *active = false; }, active);
}

QCoro::Task<OrderCreationOutcome> LocalOrderRepository::createOrdersFromOffer(OrderCreationRequest request)
{
    // Refused before anything is read or stored; as this is a coroutine, the exception arrives
    // when the task is awaited.
    if (request.offer.isRevision)
        throw std::invalid_argument("orders are not made from a revision offer");
    QCoro::Task<QList<Order>> lookup = OrderSourceOfferLookup::loadOrdersForOffer(request.offer.id, this);
    const QList<Order> stored = co_await std::move(lookup);
    // A unit counts as taken when either the request or this store knows an order for it, so both
    // lists are merged by id before units are chosen.
    const QList<Order> occupancy = OrderOfferUnitAvailability::mergeById(request.knownOrders, stored);

    offers::Offer offer = request.offer;
    // The contact details go into a copy, and request.offer stays as it came so the two can be
    // compared further down.
    const bool completesContact = OrderCreateContactPolicy::needsContactCapture(offer);
    if (completesContact)
        offer = OrderCreateContactPolicy::mergeContactDetails(request.contactName, request.contactPhone, offer);
    const std::optional<QString> owner = offers::OfferOwnerIdentity::currentOwnerId(auth::CurrentUser::get());
    const cloud::Timestamp now = cloud::Timestamp::fromMicrosecondsSinceEpoch(core::AppClock::instance().nowMicroseconds());
    OrderCreationOutcome outcome;
    // Taken units are worked out before the new orders are built, so they never include units
    // filled by this call. The set has no useful order, hence the sort: occupied units 3 and 1 are
    // reported as 1, 3.
    const QList<qint64> taken = OrderOfferUnitAvailability::occupiedUnitIndices(occupancy).values();
    outcome.takenUnitIndices = taken;
    std::sort(outcome.takenUnitIndices.begin(), outcome.takenUnitIndices.end());
    const QList<Order> orders = OrderFromOfferBuilder::build(occupancy, offer, request.priority, request.specialNotes, owner, now);
    // No free unit is an ordinary result, not an error: created is empty and takenUnitIndices says
    // what is occupied. Leaving here also means the offer's contact details are not saved.
    if (orders.isEmpty())
        co_return outcome;
    // The offer is saved only if merging really changed the name or phone. It comes before the
    // orders, so when saving the offer throws, no order has been stored yet.
    if (completesContact && (offer.contactName != request.offer.contactName || offer.contactPhone != request.offer.contactPhone)) {
        QCoro::Task<void> completing = AppRepositoryRegistry::offerRepository().saveOffer(offer);
        co_await std::move(completing);
    }
    // An order joins created only after its saveOrder has completed. In device scope a failed save
    // throws and ends the loop, leaving the orders saved before it in the list.
    for (const Order &order : orders) {
        QCoro::Task<void> saving = saveOrder(order);
        co_await std::move(saving);
        outcome.created << order;
    }
    co_return outcome;
}

} // namespace features::orders
