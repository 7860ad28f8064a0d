/*
 * Builds a period's summary from lists of offers and orders already in memory. The commercial part
 * counts offers, orders and converted offers, and can be left out; production and delivery are
 * handed to ReportingProductionDeliveryAggregator in either case. Offers are placed in a period by
 * their date and orders by their creation time, while revisions and cancelled orders are skipped.
 */
#include "features/reporting/services/reporting_scoped_aggregator.h"

#include "features/reporting/services/reporting_period_bounds.h"
#include "features/reporting/services/reporting_production_delivery_aggregator.h"

#include <QHash>
#include <QSet>

namespace features::reporting {

using orders::OrderStatus;

namespace {

// A blank id counts as none: it names no offer.
const QString *idOf(const std::optional<QString> &id)
{
    // Points into the caller's optional, so the result lasts only as long as the offer or order
    // that holds it.
    return id && !id->isEmpty() ? &*id : nullptr;
}

// Keeps the totals equal to the sum of the two materials: whatever is not stainless is booked as
// galvanized.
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
    ReportingSummary summary;
    // When this is false the three commercial figures keep the values a new summary starts with,
    // and the offers are not looked at.
    if (includeCommercial) {
        summary.offers = aggregateOffers(offers, period);
        summary.orders = aggregateOrders(orders, period);
        summary.offersConverted = countConvertedOffers(offers, orders, period);
    }
    summary.productionDelivery = ReportingProductionDeliveryAggregator::aggregate(orders, period);
    return ReportingSummary::fromFigures(summary);
}

ReportingSummary ReportingScopedAggregator::aggregateProductionDeliveryOnly(const QList<orders::Order> &orders, const ReportingPeriod &period)
{
    return aggregate({}, orders, period, false);
}

ReportingMaterialVolumeStats ReportingScopedAggregator::aggregateOffers(const QList<offers::Offer> &offers, const ReportingPeriod &period)
{
    const ReportingPeriodBounds bounds(period);
    ReportingMaterialVolumeStats stats;
    for (const offers::Offer &offer : offers) {
        if (offer.isRevision || !bounds.contains(offer.date))
            continue;
        // An offer without a sensible quantity still stands for one tank.
        const double volume = offer.quantity > 0 ? offer.volume * double(offer.quantity) : offer.volume;
        // The count rises by one per offer while the volume covers all its tanks: three tanks of
        // 10 m³ add 1 and 30.
        add(stats, offer.isStainless, volume);
    }
    return stats;
}

ReportingMaterialVolumeStats ReportingScopedAggregator::aggregateOrders(const QList<orders::Order> &orders, const ReportingPeriod &period)
{
    const ReportingPeriodBounds bounds(period);
    ReportingMaterialVolumeStats stats;
    for (const orders::Order &order : orders) {
        if (order.status == OrderStatus::cancelled || !bounds.contains(order.createdAt))
            continue;
        // An order is one tank: an offer's quantity became that many orders.
        add(stats, order.isStainless, order.volume);
    }
    return stats;
}

qint64 ReportingScopedAggregator::countConvertedOffers(const QList<offers::Offer> &offers, const QList<orders::Order> &orders,
                                                       const ReportingPeriod &period)
{
    // Revisions are mapped too, although they are not counted below, because an order may have
    // been made from one and must then be credited to the root offer.
    QHash<QString, QString> rootOf;
    rootOf.reserve(offers.size());
    for (const offers::Offer &offer : offers)
        rootOf.insert(offer.id, idOf(offer.rootOfferId) ? *offer.rootOfferId : offer.id);
    QSet<QString> convertedRoots;
    for (const orders::Order &order : orders) {
        if (order.status == OrderStatus::cancelled)
            continue;
        // The active source wins over the original one; a blank active id falls back to it.
        const QString &source = idOf(order.activeSourceOfferId) ? *order.activeSourceOfferId : order.sourceOfferId;
        // An order made from revision R of offer A puts A in the set. A source that is not among
        // the given offers stands for itself.
        convertedRoots.insert(rootOf.value(source, source));
    }
    const ReportingPeriodBounds bounds(period);
    qint64 converted = 0;
    for (const offers::Offer &offer : offers) {
        if (offer.isRevision || !bounds.contains(offer.date))
            continue;
        // The offer's own date decides the period, so an order from a later month still converts
        // it. Either sign is enough, and an offer with both, or with several orders, counts once.
        if (idOf(offer.linkedOrderId) || convertedRoots.contains(offer.id))
            ++converted;
    }
    return converted;
}

} // namespace features::reporting
