/*
 * Counts offers, conversions, orders, and production and delivery into one summary per period. The
 * public overloads all lead to the `aggregateEach` that takes pointers: it sizes the list of
 * summaries, lets the offer and order passes add to it when commercial figures are wanted, then
 * sets the production figures and decides `hasData`. The passes share the period's index as the
 * key to its summary. Periods may overlap, and a record is counted in each one that contains its
 * date.
 */
#include "features/reporting/domain/reporting_scoped_aggregator.h"

#include "features/reporting/domain/reporting_period_bounds.h"
#include "features/reporting/domain/reporting_production_delivery_aggregator.h"

#include <QHash>
#include <QSet>

#include <optional>
#include <vector>

namespace features::reporting {

using orders::OrderStatus;

namespace {

// A blank id counts as none: it names no offer.
const QString *idOf(const std::optional<QString> &id)
{
    return id && !id->isEmpty() ? &*id : nullptr;
}

// The stainless and galvanized figures split the total, so both counts add up to `count`.
void add(ReportingMaterialVolumeStats &stats, bool isStainless, double volume)
{
    ++stats.count;
    stats.totalVolumeM3 += volume;
    if (isStainless) {
        ++stats.stainlessCount;
        stats.stainlessVolumeM3 += volume;
    } else {
        ++stats.galvanizedCount;
        stats.galvanizedVolumeM3 += volume;
    }
}

} // namespace

ReportingSummary ReportingScopedAggregator::aggregate(const QList<offers::Offer> &offers, const QList<orders::Order> &orders,
                                                      const ReportingPeriod &period, bool includeCommercial)
{
    return aggregateEach(offers, orders, {period}, includeCommercial).first();
}

ReportingSummary ReportingScopedAggregator::aggregateProductionDeliveryOnly(const QList<orders::Order> &orders, const ReportingPeriod &period)
{
    // No offers are needed, since the commercial passes that would read them are switched off.
    return aggregate({}, orders, period, false);
}

QList<ReportingSummary> ReportingScopedAggregator::aggregateEach(const QList<offers::Offer> &offers, const QList<orders::Order> &orders,
                                                                 const QList<ReportingPeriod> &periods, bool includeCommercial)
{
    // Only pointers are passed on; both lists stay alive until the call returns.
    return aggregateEach(refsOf(offers), refsOf(orders), periods, includeCommercial);
}

QList<ReportingSummary> ReportingScopedAggregator::aggregateEach(const RecordRefs<offers::Offer> &offers, const RecordRefs<orders::Order> &orders,
                                                                 const QList<ReportingPeriod> &periods, bool includeCommercial)
{
    // The passes below write by index, so there must be a summary for each period before they run.
    QList<ReportingSummary> summaries(periods.size());
    if (includeCommercial) {
        aggregateOffers(offers, orders, periods, summaries);
        aggregateOrders(orders, periods, summaries);
    }
    const QList<ReportingProductionDeliveryStats> production = ReportingProductionDeliveryAggregator::aggregateEach(orders, periods);
    for (qsizetype i = 0; i < periods.size(); ++i) {
        summaries[i].productionDelivery = production[i];
        // This comes after the production figures are set, because `hasData` depends on them too:
        // a period with nothing but a delivery would otherwise read as empty.
        summaries[i] = ReportingSummary::fromFigures(summaries[i]);
    }
    return summaries;
}

void ReportingScopedAggregator::aggregateOffers(const RecordRefs<offers::Offer> &offers, const RecordRefs<orders::Order> &orders,
                                                const QList<ReportingPeriod> &periods, QList<ReportingSummary> &summaries)
{
    // Every offer (revisions and any date included) names the first offer of its chain; an order
    // converts the chain of the offer in force for it, unless it was cancelled.
    QHash<QString, QString> rootOf;
    rootOf.reserve(qsizetype(offers.size()));
    for (const offers::Offer *offer : offers) {
        if (idOf(offer->rootOfferId))
            rootOf.insert(offer->id, *offer->rootOfferId);
    }
    QSet<QString> convertedRoots;
    convertedRoots.reserve(qsizetype(orders.size()));
    for (const orders::Order *each : orders) {
        const orders::Order &order = *each;
        if (order.status == OrderStatus::cancelled)
            continue;
        // The active source goes first and the original one is the fallback when the active id is
        // missing or blank.
        const QString &source = idOf(order.activeSourceOfferId) ? *order.activeSourceOfferId : order.sourceOfferId;
        // An offer with no root recorded stands for itself. If revision B names A as its root, an
        // order from B inserts A, and A is the offer counted as converted below.
        convertedRoots.insert(rootOf.value(source, source));
    }

    std::vector<ReportingPeriodBounds> bounds;
    for (const ReportingPeriod &period : periods)
        bounds.emplace_back(period);
    for (const offers::Offer *each : offers) {
        const offers::Offer &offer = *each;
        // Revisions are skipped only here: the map above still needs them to lead an order back to
        // the first offer of its chain.
        if (offer.isRevision || !offer.date.isValid())
            continue;
        // The instant once per offer: a date in the machine's zone costs a conversion each time.
        const cloud::Timestamp date = cloud::Timestamp::fromMicrosecondsSinceEpoch(offer.date.toMSecsSinceEpoch() * 1000);
        // Worked out at the first period that contains the offer and kept for the others; an offer
        // outside all periods never needs the lookup.
        std::optional<bool> converted;
        for (size_t p = 0; p < bounds.size(); ++p) {
            if (!bounds[p].contains(date))
                continue;
            // An offer without a sensible quantity still stands for one tank.
            const double volume = offer.quantity > 0 ? offer.volume * double(offer.quantity) : offer.volume;
            ReportingSummary &summary = summaries[qsizetype(p)];
            add(summary.offers, offer.isStainless, volume);
            // A linked order id settles it alone; otherwise an order that is not cancelled must
            // lead to this offer's chain.
            if (!converted)
                converted = idOf(offer.linkedOrderId) || convertedRoots.contains(offer.id);
            if (*converted)
                ++summary.offersConverted;
        }
    }
}

void ReportingScopedAggregator::aggregateOrders(const RecordRefs<orders::Order> &orders, const QList<ReportingPeriod> &periods,
                                                QList<ReportingSummary> &summaries)
{
    std::vector<ReportingPeriodBounds> bounds;
    for (const ReportingPeriod &period : periods)
        bounds.emplace_back(period);
    for (const orders::Order *order : orders) {
        if (order->status == OrderStatus::cancelled)
            continue;
        // There is no break after a match, so an order created in both a given week and a given
        // month is added to both.
        for (size_t p = 0; p < bounds.size(); ++p) {
            // An order is one tank: an offer's quantity became that many orders.
            if (bounds[p].contains(order->createdAt))
                add(summaries[qsizetype(p)].orders, order->isStainless, order->volume);
        }
    }
}

} // namespace features::reporting
