#pragma once

#include "cloud/documents/timestamp.h"
#include "features/assembly_plan/models/assembly_plan_item.h"
#include "features/auth/domain/app_user.h"
#include "features/features_namespace.h"
#include "features/orders/domain/order.h"

#include <QCoroTask>
#include <QString>
#include <QStringList>

#include <optional>

namespace features::assembly_plan {

class AssemblyPlanController;

// Where orders and reservations stand on the plan: drag-and-drop, the date picker and the
// several-days picker. Each operation answers true when the change was made or nothing needed
// changing, false when refused (nothing written). A failed write reaches the caller unchanged
// and nothing of the drop is stored; `busy` is cleared in every case.
class AssemblyPlanPlacementOps {
public:
    // Puts the dragged item at `targetIndex` of the day `targetDateKey`. Every item of that day
    // gets a new sort key in the new order; the moved item also its day(s). One write for all.
    static QCoro::Task<bool> placePlanItem(AssemblyPlanController &controller, AssemblyPlanOrderDrag::Payload payload,
                                           QString targetDateKey, qsizetype targetIndex);
    // The order to the end of the day (before completed orders), its days moved as a block.
    static QCoro::Task<bool> moveOrderToDate(AssemblyPlanController &controller, orders::Order order, QString targetDateKey);
    // The order on the picked days (1 to 14, else it keeps its own), keeping its place in its
    // first day.
    static QCoro::Task<bool> setOrderAssemblyOccupancy(AssemblyPlanController &controller, orders::Order order,
                                                       QStringList pickedKeys);

    // The order with its days moved so the day it was dragged by (`sourceDateKey`, else its first
    // day) lands on `targetDateKey`; the target alone for an order without days.
    static orders::Order shiftedOccupancy(const cloud::Timestamp &assignedAt, const std::optional<QString> &assignedByUserId,
                                          const orders::Order &order, const cloud::Timestamp &sortAt,
                                          const std::optional<QString> &sourceDateKey, const QString &targetDateKey);
    // One millisecond after the latest sort key held for the day, else `fallback`.
    static cloud::Timestamp appendSortAtForDate(const AssemblyPlanController &controller, const QString &dateKey,
                                                const cloud::Timestamp &fallback);
    // The number of items of the day's group; 0 when the day is not shown.
    static qsizetype dayAppendIndex(const AssemblyPlanController &controller, const QString &dateKey);
};

} // namespace features::assembly_plan
