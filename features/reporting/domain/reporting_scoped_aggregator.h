#pragma once

#include "features/features_namespace.h"
#include "features/offers/domain/offer.h"
#include "features/orders/domain/order.h"
#include "features/reporting/domain/reporting_period.h"
#include "features/reporting/domain/reporting_record_refs.h"
#include "features/reporting/domain/reporting_summary.h"

#include <QList>

namespace features::reporting {

// A period's summary counted from the offers and orders given. Revenue and cost never come from
// here: only the back end, which reads the financial records, fills them in.
class ReportingScopedAggregator {
public:
    // Offers by offer date (revisions left out), orders by creation (cancelled ones left out),
    // the offers of the period that became orders, and production and delivery. Without
    // `includeCommercial` only production and delivery are counted.
    static ReportingSummary aggregate(const QList<offers::Offer> &offers, const QList<orders::Order> &orders, const ReportingPeriod &period,
                                      bool includeCommercial = true);
    static ReportingSummary aggregateProductionDeliveryOnly(const QList<orders::Order> &orders, const ReportingPeriod &period);
    // `aggregate` for each period, in the order given: what a trend shows. Each record is looked
    // at once for all the periods, and the chains of offers are worked out once.
    static QList<ReportingSummary> aggregateEach(const QList<offers::Offer> &offers, const QList<orders::Order> &orders,
                                                 const QList<ReportingPeriod> &periods, bool includeCommercial = true);
    static QList<ReportingSummary> aggregateEach(const RecordRefs<offers::Offer> &offers, const RecordRefs<orders::Order> &orders,
                                                 const QList<ReportingPeriod> &periods, bool includeCommercial = true);

private:
    // Offers (and, with `orders`, the converted ones) and orders of each period, into `summaries`.
    static void aggregateOffers(const RecordRefs<offers::Offer> &offers, const RecordRefs<orders::Order> &orders,
                                const QList<ReportingPeriod> &periods, QList<ReportingSummary> &summaries);
    static void aggregateOrders(const RecordRefs<orders::Order> &orders, const QList<ReportingPeriod> &periods, QList<ReportingSummary> &summaries);
};

} // namespace features::reporting
