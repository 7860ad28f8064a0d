/*
 * Gives the plan's tests a fixed present, ready-made planned orders, id lists to compare a plan
 * by, and an order store that reads over a connection of its own. A test installs the clock first,
 * because the expected stamps are counted from it, then seeds orders from `plannedOrder` and
 * compares the ids the controller shows. The clock stays installed for the whole process until the
 * test takes it out again. The order store is for a second controller in the same process, which
 * then learns of changes through its own listener.
 */
#pragma once

#include "cloud/back_end_exception.h"
#include "cloud/documents/listener_registration.h"
#include "cloud/documents/query_snapshot.h"
#include "core/firebase/firestore_path_resolver.h"
#include "features/assembly_plan/controllers/assembly_plan_controller.h"
#include "features/assembly_plan/services/assembly_plan_placement_ops.h"
#include "features/assembly_plan/services/assembly_plan_reservation_ops.h"
#include "features/orders/store/local_order_repository.h"
#include "features/orders/domain/rules/order_assembly_occupancy.h"
#include "tests/core/support/manual_clock.h"
#include "tests/features/assembly_plan/assembly_plan_fixture.h"

#include <chrono>

namespace assemblyplantest {

using features::assembly_plan::AssemblyPlanController;
using features::assembly_plan::AssemblyPlanDayGroup;
using features::assembly_plan::AssemblyPlanOrderDrag;
using features::assembly_plan::AssemblyPlanPlacementOps;
using features::assembly_plan::AssemblyPlanReservationOps;
using features::assembly_plan::AssemblyPlanReservationItem;
using features::assembly_plan::AssemblyReservationFormInput;
using features::orders::OrderAssemblyOccupancy;
using features::reporting::ReportingPeriodType;

// Tuesday 7 May 2024, 09:00 of the firm's day (06:00 UTC): the plan's "now" in these tests.
constexpr qint64 kNowMicros = 1715061600000000LL;

inline cloud::Timestamp planNow(qint64 plusMilliseconds = 0)
{
    return cloud::Timestamp::fromMicrosecondsSinceEpoch(kNowMicros + plusMilliseconds * 1000);
}

// The process clock stands at `kNowMicros` and moves only when the test moves it.
inline std::shared_ptr<ManualClock> installPlanClock()
{
    auto clock = std::make_shared<ManualClock>();
    // `advance` takes a step and not a target, so the step is the distance from the clock's own
    // start to `kNowMicros`, divided by 1000 to turn microseconds into milliseconds.
    clock->advance(std::chrono::milliseconds((kNowMicros - ManualClock::kStartMicroseconds) / 1000));
    AppClock::setInstanceForTesting(clock);
    return clock;
}

// An approved order of firm A made by `creator`, planned on `keys` by `creator` and placed at
// `sortAt` within its day.
inline Order plannedOrder(const QString &id, const QStringList &keys, const cloud::Timestamp &sortAt, const QString &creator)
{
    Order order = plainOrder(id);
    order.createdByUserId = creator;
    order.sourceOfferId = QStringLiteral("offer-") + id;
    order.sourceOfferNumber = order.sourceOfferId;
    order.status = OrderStatus::approved;
    order.workOrderNumber = 3000;
    // Empty `keys` leave the order without a day, for tests that plan it later. The planning stamp
    // is `at(0)` whatever `sortAt` is, so a test can see whether a write touched it.
    return OrderAssemblyOccupancy::applyDateKeys(order, keys, at(0), creator, sortAt);
}

inline QStringList itemIds(const AssemblyPlanDayGroup &group)
{
    QStringList ids;
    for (const auto &item : group.items)
        ids << item.id();
    return ids;
}

// Ids in the order the day shows them. An empty day and a day outside the shown period both give
// an empty list.
inline QStringList dayIds(const AssemblyPlanController &controller, const QString &dateKey)
{
    for (const AssemblyPlanDayGroup &group : controller.dayGroups()) {
        if (group.dateKey == dateKey)
            return itemIds(group);
    }
    return {};
}

inline QStringList orderIds(const QList<Order> &orders)
{
    QStringList ids;
    for (const Order &order : orders)
        ids << order.id;
    // Sorted, so the order of delivery does not matter; a list compared with this one has to be
    // sorted too, such as june, x, y.
    ids.sort();
    return ids;
}

// The plan's orders as another computer's application reads them: the same query on that
// computer's own connection. Only the plan's watch is served; nothing else is asked of it.
class OtherComputerPlanOrders : public LocalOrderRepository {
public:
    explicit OtherComputerPlanOrders(core::FirestorePathResolver paths)
        : paths_(std::move(paths))
    {
    }

    OrderWatch watchOrdersForAssemblyPlan(std::optional<AppUser>, OrdersCallback onOrders, ErrorCallback onError) override
    {
        // Shared by both listener callbacks and the returned watch, so that stopping the watch
        // silences a callback that still arrives.
        auto active = std::make_shared<bool>(true);
        auto registration = std::make_shared<cloud::ListenerRegistration>(
            paths_.ordersCollection()
                .whereNotEqualTo(QStringLiteral("plannedAssemblyDate"), cloud::Value())
                .addSnapshotListener(
                    [active, onOrders](const cloud::QuerySnapshot &snapshot) {
                        if (!*active)
                            return;
                        // Each snapshot is turned into the full list again, not into a list of
                        // changes.
                        QList<Order> orders;
                        for (const cloud::DocumentSnapshot &doc : snapshot.docs())
                            orders << OrderJson::fromDocument(doc);
                        onOrders(orders);
                    },
                    [active, onError](const cloud::BackEndException &error) {
                        if (*active && onError)
                            onError(std::make_exception_ptr(error), true);
                    }));
        return OrderWatch(
            [active, registration] {
                *active = false;
                registration->remove();
            },
            active);
    }
    void keepStoredOrder(const Order &) override {}

private:
    core::FirestorePathResolver paths_;
};

} // namespace assemblyplantest
