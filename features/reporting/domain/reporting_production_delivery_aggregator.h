#pragma once

#include "features/features_namespace.h"
#include "features/orders/domain/order.h"
#include "features/reporting/domain/reporting_period.h"
#include "features/reporting/domain/reporting_production_delivery_stats.h"
#include "features/reporting/domain/reporting_record_refs.h"

#include <QList>

#include <utility>

namespace features::reporting {

// Counts the orders produced and delivered in a period from the entry times of the stages of
// their production run in force.
class ReportingProductionDeliveryAggregator {
public:
    // Cancelled orders add nothing.
    static ReportingProductionDeliveryStats aggregate(const QList<orders::Order> &orders, const ReportingPeriod &period);
    // `aggregate` for each period, in the order given, with each order's run read once.
    static QList<ReportingProductionDeliveryStats> aggregateEach(const QList<orders::Order> &orders, const QList<ReportingPeriod> &periods);
    static QList<ReportingProductionDeliveryStats> aggregateEach(const RecordRefs<orders::Order> &orders, const QList<ReportingPeriod> &periods);
    // (delivered, produced): delivered when the entry of the pipeline's last stage was entered in
    // the period, produced when an entry of an earlier stage was. An entry's place in the run's
    // completed list is taken as its stage's place in the pipeline.
    static std::pair<bool, bool> contributionForOrder(const orders::Order &order, const ReportingPeriod &period);
};

} // namespace features::reporting
