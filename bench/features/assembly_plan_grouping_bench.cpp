// Regrouping a month of the assembly plan, as the plan does after every change: 5,000 planned
// orders (a tenth of them over two or three days, some cancelled, some finished) and 300
// reservations, into the month's day groups in display order. The target is 5 ms.
//
// The anchor beside it is the least any grouping does: one pass that puts each order's id into a
// hash of its anchor day's list, with no occupancy, linking or ordering.
#include "features/assembly_plan/utils/assembly_plan_grouping.h"
#include "features/orders/domain/rules/assembly_plan_date_codec.h"
#include "features/orders/domain/rules/order_assembly_occupancy.h"
#include "features/reporting/domain/reporting_period_resolver.h"

#include <QHash>

#include <benchmark/benchmark.h>

using namespace features;
using namespace features::assembly_plan;
using features::orders::AssemblyPlanDateCodec;
using features::orders::Order;

namespace {

constexpr int kOrders = 5000;
constexpr int kReservations = 300;

const reporting::ReportingPeriod &month()
{
    static const reporting::ReportingPeriod period = reporting::ReportingPeriodResolver::resolve(
        QDateTime(QDate(2024, 5, 15), QTime(9, 0), Qt::UTC), reporting::ReportingPeriodType::month);
    return period;
}

QString dayOfMay(int day)
{
    return AssemblyPlanDateCodec::dateKeyFromCalendarDate(QDate(2024, 5, 1 + day % 31));
}

cloud::Timestamp minute(int n)
{
    return cloud::Timestamp::fromMicrosecondsSinceEpoch(1714521600000000LL + qint64(n) * 60000000LL);
}

QList<Order> plannedOrders()
{
    QList<Order> orders;
    orders.reserve(kOrders);
    for (int i = 0; i < kOrders; ++i) {
        Order order;
        order.id = QStringLiteral("order-%1").arg(i, 5, 10, QLatin1Char('0'));
        order.customerTitle = QStringLiteral("Kaya Tarım %1").arg(i % 50);
        order.city = QStringLiteral("İzmir");
        order.createdAt = minute(i);
        order.status = i % 40 == 0 ? orders::OrderStatus::cancelled : orders::OrderStatus::approved;
        order.productionStageSnapshot = {QStringLiteral("Kesim"), QStringLiteral("Kaynak"), QStringLiteral("Montaj")};
        if (i % 7 == 0) {
            for (const QString &stage : order.productionStageSnapshot)
                order.completedProductionStages << orders::OrderProductionStageEntry{stage, minute(i), QStringLiteral("worker-1"),
                                                                                     QStringLiteral("Worker"), std::nullopt};
        }
        QStringList days{dayOfMay(i)};
        if (i % 10 == 0)
            days << dayOfMay(i + 1) << dayOfMay(i + 2);
        // Equal sort keys in every day, so ties fall to the ids.
        orders << orders::OrderAssemblyOccupancy::applyDateKeys(order, days, minute(i % 97), QStringLiteral("planner-1"));
    }
    return orders;
}

QList<AssemblyReservation> reservations()
{
    QList<AssemblyReservation> list;
    for (int i = 0; i < kReservations; ++i) {
        AssemblyReservation reservation;
        reservation.id = QStringLiteral("reservation-%1").arg(i);
        reservation.reservationDate = dayOfMay(i * 7);
        reservation.type = i % 30 == 0 ? AssemblyReservationType::dayBlock : AssemblyReservationType::placeholder;
        if (i % 3 == 0)
            reservation.orderId = QStringLiteral("order-%1").arg(i * 7, 5, 10, QLatin1Char('0'));
        reservation.customerName = QStringLiteral("Aras Enerji");
        reservation.createdAt = minute(i);
        reservation.updatedAt = minute(i);
        reservation.sortAt = minute(i % 97);
        list << reservation;
    }
    return list;
}

void BM_AssemblyPlan_RegroupMonth(benchmark::State &state)
{
    const QList<Order> orders = plannedOrders();
    const QList<AssemblyReservation> reserved = reservations();
    for (auto _ : state) {
        const QList<AssemblyPlanDayGroup> groups = AssemblyPlanGrouping::buildWeekGroups(month(), orders, reserved);
        benchmark::DoNotOptimize(groups.constData());
    }
}
BENCHMARK(BM_AssemblyPlan_RegroupMonth)->Unit(benchmark::kMillisecond);

void BM_AnchorDayHash(benchmark::State &state)
{
    const QList<Order> orders = plannedOrders();
    for (auto _ : state) {
        QHash<QString, QStringList> byDay;
        for (const Order &order : orders)
            byDay[AssemblyPlanDateCodec::dateKeyFromUtc(*order.plannedAssemblyDate)] << order.id;
        benchmark::DoNotOptimize(byDay.size());
    }
}
BENCHMARK(BM_AnchorDayHash)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
