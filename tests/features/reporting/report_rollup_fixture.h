#pragma once

#include "cloud/documents/document_reference.h"
#include "cloud/documents/document_store.h"
#include "cloud/documents/query_snapshot.h"
#include "features/offers/domain/offer.h"
#include "features/orders/domain/financial_record.h"
#include "features/orders/domain/order_json.h"
#include "features/reporting/domain/reporting_summary.h"

#include <QCoroTask>
#include <QDateTime>

#include <map>

// A firm's records written as a script, and the rollups worked out from it by hand.
namespace rollupfixture {

using namespace features;
using features::offers::Offer;
using features::orders::FinancialRecord;
using features::orders::FinancialRecordCostSnapshot;
using features::orders::Order;
using features::orders::OrderProductionPipelineRun;
using features::orders::OrderProductionStageEntry;
using features::orders::OrderStatus;
using features::reporting::ReportingSummary;

// Built from its fields in UTC, never through the machine's zone.
inline QDateTime utc(int month, int day, int hour, int minute = 0)
{
    return QDateTime(QDate(2025, month, day), QTime(hour, minute), Qt::UTC);
}

inline cloud::Timestamp stamp(const QDateTime &instant)
{
    return cloud::Timestamp::fromDateTime(instant);
}

inline QString rootPath(const QString &company)
{
    return QStringLiteral("companies/%1/modular_tank/root").arg(company);
}

inline Offer scriptOffer(const char *id, const QDateTime &date, double volume, qint64 quantity, bool stainless = false)
{
    Offer offer;
    offer.id = QString::fromLatin1(id);
    offer.offerNumber = offer.id;
    offer.customerTitle = QStringLiteral("Customer");
    offer.date = date;
    offer.volume = volume;
    offer.quantity = quantity;
    offer.isStainless = stainless;
    offer.material = stainless ? QStringLiteral("Krom") : QStringLiteral("Galvaniz");
    return offer;
}

inline Order scriptOrder(const char *id, const char *offerId, const QDateTime &created, double volume, bool stainless = false)
{
    Order order;
    order.id = QString::fromLatin1(id);
    order.sourceOfferId = QString::fromLatin1(offerId);
    order.sourceOfferNumber = order.sourceOfferId;
    order.customerTitle = QStringLiteral("Customer");
    order.createdAt = stamp(created);
    order.volume = volume;
    order.isStainless = stainless;
    return order;
}

inline FinancialRecord scriptRecord(const Order &order, qint64 revision, const QDateTime &approved, const char *currency, double price,
                                    std::optional<double> rate, std::optional<FinancialRecordCostSnapshot> cost)
{
    FinancialRecord record;
    record.id = FinancialRecord::documentId(order.id, revision);
    record.orderId = order.id;
    record.workOrderNumber = 3000;
    record.sourceOfferId = order.sourceOfferId;
    record.sourceOfferNumber = order.sourceOfferId;
    record.currency = QString::fromLatin1(currency);
    record.priceExclVat = price;
    record.priceInclVat = price * 1.2;
    record.exchangeRate = rate;
    record.approvedAt = stamp(approved);
    record.revisionNumber = revision;
    record.costSnapshot = cost;
    return record;
}

inline FinancialRecordCostSnapshot cost(double material, double labor, double assembly, double shipping)
{
    FinancialRecordCostSnapshot snapshot;
    snapshot.materialCostTry = material;
    snapshot.productionLaborCostTry = labor;
    snapshot.assemblyLaborCostTry = assembly;
    snapshot.shippingCostTry = shipping;
    snapshot.totalCostTry = material + labor + assembly + shipping;
    snapshot.capturedAt = stamp(utc(1, 1, 0));
    return snapshot;
}

inline OrderProductionPipelineRun run(qint64 revision, const QList<QDateTime> &entered)
{
    OrderProductionPipelineRun pass;
    pass.revisionNumber = revision;
    pass.stageSnapshot = {QStringLiteral("cut"), QStringLiteral("weld"), QStringLiteral("ship")};
    for (qsizetype i = 0; i < entered.size(); ++i)
        pass.completedStages.append(OrderProductionStageEntry{pass.stageSnapshot[i], stamp(entered[i]), std::nullopt, std::nullopt, std::nullopt});
    return pass;
}

// The script, in January and February 2025 (Istanbul weeks start on Sunday 21:00 UTC):
// - offers O1 (2 × 10 m³, 6 Jan) and O2 (5 m³ stainless, 8 Jan) in W02; O3 (8 m³) at 23:30 on
//   Sunday 19 Jan in Istanbul, still W03; R1, a revision of O1, on 14 Jan; O4 (6 m³) at 00:30 on
//   1 Feb in Istanbul: W05 and February.
// - A1 from O1, created and approved in W02 at 100,000 TL with 60,000 TL of cost; its revision
//   (offer R1) approved a week later at 3,000 USD × 35 with 70,000 TL of cost. Its new run has
//   "cut" at 23:00 on Sunday 19 Jan in Istanbul (W03), "weld" 90 minutes later (W04) and "ship"
//   in W04; the old run's entry in W02 no longer counts.
// - A2 from O1, approved in W02 at 2,000 USD without a rate: today's settings rate, 40.
// - A3 from O2, approved in W02 and then cancelled: nothing of it counts.
// - A4 from O4, created in W05 and not approved.
struct Script {
    QList<Offer> offers;
    QList<Order> orders;
    QList<FinancialRecord> records;

    static Script make()
    {
        Script script;
        Offer r1 = scriptOffer("R1", utc(1, 14, 10), 12, 1);
        r1.isRevision = true;
        r1.rootOfferId = QStringLiteral("O1");
        r1.parentOfferId = QStringLiteral("O1");
        script.offers = {scriptOffer("O1", utc(1, 6, 9), 10, 2), scriptOffer("O2", utc(1, 8, 10), 5, 1, true),
                         scriptOffer("O3", utc(1, 19, 20, 30), 8, 1), r1, scriptOffer("O4", utc(1, 31, 21, 30), 6, 1)};

        Order a1 = scriptOrder("A1", "O1", utc(1, 7, 8), 10);
        a1.status = OrderStatus::approved;
        a1.approvedAt = stamp(utc(1, 9, 8));
        a1.activeRevisionNumber = 1;
        a1.activeSourceOfferId = QStringLiteral("R1");
        a1.productionRuns = {run(0, {utc(1, 10, 8)}), run(1, {utc(1, 19, 20), utc(1, 19, 21, 30), utc(1, 20, 10)})};
        a1.activeProductionRevisionNumber = 1;
        Order a2 = scriptOrder("A2", "O1", utc(1, 7, 9), 10);
        a2.status = OrderStatus::approved;
        a2.approvedAt = stamp(utc(1, 10, 8));
        a2.sourceOfferUnitIndex = 2;
        Order a3 = scriptOrder("A3", "O2", utc(1, 8, 12), 5, true);
        a3.status = OrderStatus::cancelled;
        a3.statusBeforeCancel = QStringLiteral("approved");
        a3.approvedAt = stamp(utc(1, 9, 9));
        a3.cancelledAt = stamp(utc(1, 12, 9));
        Order a4 = scriptOrder("A4", "O4", utc(2, 1, 6), 6);
        script.orders = {a1, a2, a3, a4};

        script.records = {scriptRecord(a1, 0, utc(1, 9, 8), "TL", 100000, std::nullopt, cost(40000, 10000, 5000, 5000)),
                          scriptRecord(a1, 1, utc(1, 16, 8), "USD", 3000, 35.0, cost(50000, 10000, 5000, 5000)),
                          scriptRecord(a2, 0, utc(1, 10, 8), "USD", 2000, std::nullopt, std::nullopt),
                          scriptRecord(a3, 0, utc(1, 9, 9), "TL", 50000, std::nullopt, cost(20000, 5000, 3000, 2000))};
        return script;
    }

    // Past every rule; through `store`, whose triggers (if any) see each write.
    QCoro::Task<void> write(cloud::DocumentStore store, QString root) const
    {
        cloud::MapValue settings;
        settings[QStringLiteral("usdRate")] = cloud::Value(40.0);
        settings[QStringLiteral("eurRate")] = cloud::Value(45.0);
        QCoro::Task<> writingSettings = store.doc(root + QStringLiteral("/organization_settings/global")).set(settings);
        co_await writingSettings;
        for (const Offer &offer : offers) {
            QCoro::Task<> writing = store.doc(root + QStringLiteral("/offers/") + offer.id).set(offer.toFirestore());
            co_await writing;
        }
        for (const Order &order : orders) {
            QCoro::Task<> writing = store.doc(root + QStringLiteral("/orders/") + order.id).set(features::orders::OrderJson::toFirestore(order));
            co_await writing;
        }
        for (const FinancialRecord &record : records) {
            QCoro::Task<> writing = store.doc(root + QStringLiteral("/financial_records/") + record.id).set(record.toFirestore());
            co_await writing;
        }
    }
};

inline ReportingSummary summary(reporting::ReportingMaterialVolumeStats offers, reporting::ReportingMaterialVolumeStats orders, qint64 converted,
                                reporting::ReportingProductionDeliveryStats production)
{
    ReportingSummary figures;
    figures.offers = offers;
    figures.orders = orders;
    figures.offersConverted = converted;
    figures.productionDelivery = production;
    return figures;
}

// W02 and January carry the money: A1 at its revision's 105,000 TL with 70,000 TL of cost, and
// A2 at 2,000 × 40 without cost.
inline ReportingSummary withJanuaryMoney(ReportingSummary figures)
{
    figures.costBreakdown = {50000, 10000, 5000, 5000, 70000};
    figures.revenueExclVatTry = 185000;
    figures.revenueWithCostExclVatTry = 105000;
    figures.ordersApproved = 2;
    figures.ordersApprovedWithCost = 1;
    return figures;
}

// Rollup id -> the figures worked out by hand; no other rollup is written.
inline std::map<QString, ReportingSummary> expectedRollups()
{
    std::map<QString, ReportingSummary> expected{
        {"week_2025-W02", withJanuaryMoney(summary({2, 25, 1, 5, 1, 20}, {2, 20, 0, 0, 2, 20}, 1, {}))},
        {"week_2025-W03", summary({1, 8, 0, 0, 1, 8}, {}, 0, {1, 10, 0, 0})},
        {"week_2025-W04", summary({}, {}, 0, {1, 10, 1, 10})},
        {"week_2025-W05", summary({1, 6, 0, 0, 1, 6}, {1, 6, 0, 0, 1, 6}, 1, {})},
        {"month_2025-01", withJanuaryMoney(summary({3, 33, 1, 5, 2, 28}, {2, 20, 0, 0, 2, 20}, 1, {1, 10, 1, 10}))},
        {"month_2025-02", summary({1, 6, 0, 0, 1, 6}, {1, 6, 0, 0, 1, 6}, 1, {})},
    };
    for (auto &[id, figures] : expected)
        figures = ReportingSummary::fromFigures(figures);
    return expected;
}

// The firm's rollups as stored, decoded.
inline std::map<QString, ReportingSummary> storedRollups(const cloud::QuerySnapshot &rollups)
{
    std::map<QString, ReportingSummary> stored;
    for (const cloud::DocumentSnapshot &doc : rollups.docs())
        stored[doc.id()] = ReportingSummary::fromFirestore(doc.data());
    return stored;
}

} // namespace rollupfixture
