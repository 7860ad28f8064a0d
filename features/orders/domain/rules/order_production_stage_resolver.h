#pragma once

#include "features/features_namespace.h"
#include "features/orders/domain/order.h"

#include <QString>
#include <QStringList>

#include <optional>

namespace features::orders {

// Reads the stage progress of an order from its production run in force. None of it fails: an
// order that never had runs treats its top-level stage lists as its one run.
class OrderProductionStageResolver {
public:
    // The run whose revision number is `activeProductionRevisionNumber`, else the last run; an
    // order without runs gets one made of its top-level lists.
    static OrderProductionPipelineRun activeRun(const Order &order);
    // The run's stage labels, else the labels of its completed entries, else nothing.
    static QStringList pipeline(const Order &order);
    static qsizetype completedCount(const Order &order);
    static bool isFullyCompleted(const Order &order);
    static bool hasRemainingStages(const Order &order);
    static std::optional<QString> nextStageLabel(const Order &order);
    static bool isNextStageLast(const Order &order);
    static std::optional<OrderProductionStageEntry> lastCompletedEntry(const Order &order);
    // The label of the completed entry at `index`, else the pipeline's label, else empty text.
    static QString labelAt(qsizetype index, const Order &order);

    // The orders list's "in production" filter: approved with a pipeline that is not finished.
    // An order on hold still matches here; the list filter leaves held orders out on its own.
    static bool matchesInProductionFilter(const Order &order);
    // Approved, with a pipeline of which at least one stage but not every stage is done.
    static bool isInProduction(const Order &order);

    // The order with `run` written into its runs (replacing the run of the same revision number,
    // else appended; an order without runs first gets its top-level run). When `run` is the run in
    // force, the top-level lists become copies of its lists.
    static Order withActiveRun(const Order &order, const OrderProductionPipelineRun &run);
};

} // namespace features::orders
