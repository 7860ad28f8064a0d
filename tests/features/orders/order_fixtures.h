/*
 * Supplies the orders, stage entries and timestamps that the order tests share. One builder gives
 * a new order with little filled in, another starts from that and fills in the remaining fields,
 * and both take their times from a common base instant, so results do not depend on the clock.
 * Tests copy an order and change what they need. Ids, phone number and volume are also expected
 * literally by tests, so changing a value here can break them.
 */
#pragma once

#include "features/auth/domain/app_user.h"
#include "features/orders/domain/order.h"

using namespace features;
using namespace features::orders;

namespace orderfixtures {

// 2024-05-06 08:00:00 UTC, plus `micros`.
inline cloud::Timestamp at(qint64 micros = 0)
{
    // Counts in microseconds, so at(1) to at(9) are distinct instants within the same second: they
    // tell fields apart but look alike once formatted to the minute. Negative values lie before
    // the base.
    return cloud::Timestamp::fromMicrosecondsSinceEpoch(1714982400000000LL + micros);
}

// A new order of a one-unit offer, every optional value at its default.
inline Order plainOrder(const QString &id = QStringLiteral("order-1"))
{
    Order order;
    order.id = id;
    order.sourceOfferId = QStringLiteral("18CC251F400");
    order.sourceOfferNumber = QStringLiteral("18CC251F400");
    order.customerTitle = QStringLiteral("Acme Su Ltd.");
    order.city = QStringLiteral("İzmir");
    order.contactName = QStringLiteral("Deniz");
    order.contactPhone = QStringLiteral("+905551112233");
    order.aFull = 3;
    order.bFull = 2;
    order.hFull = 2;
    order.volume = 12.5;
    order.material = QStringLiteral("Galvaniz Sac");
    // 123456 microseconds leave a part below the millisecond, so a conversion that cuts to
    // milliseconds changes this value.
    order.createdAt = at(123456);
    // Tests on approving one's own order rely on this id belonging to the creator.
    order.createdByUserId = QStringLiteral("creator-1");
    return order;
}

// Completed one millisecond after the base instant and without notes. The label has to equal one
// in the order's stage snapshot to count as that stage.
inline OrderProductionStageEntry entry(const QString &label, const QString &byUserId = QStringLiteral("worker-1"))
{
    return OrderProductionStageEntry{label, at(1000), byUserId, QStringLiteral("Worker"), std::nullopt};
}

// An approved, planned, held and revised order with every optional field set.
inline Order fullOrder()
{
    // Whatever is not assigned below, such as id, customer and full panel counts, keeps its
    // plainOrder() value; the offer number is replaced with one that has a unit suffix.
    Order order = plainOrder();
    order.workOrderNumber = 3012;
    order.sourceOfferUnitIndex = 2;
    order.sourceOfferQuantity = 3;
    order.sourceOfferNumber = QStringLiteral("18CC251F400-2");
    // 86,400,000,000 microseconds are one day, so the offer dates from 2024-05-05 08:00 UTC.
    order.sourceOfferDate = at(-86400000000LL);
    order.sourceOfferCurrency = QStringLiteral("USD");
    order.sourceOfferIsVatFree = false;
    order.sourceOfferUnitPriceExclVat = 1000;
    order.sourceOfferUnitPriceInclVat = 1200.5;
    order.sourceOfferIsShippingExcluded = true;
    order.sourceOfferIsAssemblyExcluded = false;
    order.sourceOfferPaymentType = QStringLiteral("30 GÜN VADELİ ÇEK");
    order.sourceOfferExchangeRate = 38.25;
    calculator::ResolvedThicknessSnapshot snapshot;
    snapshot.roofMm = 1.5;
    snapshot.baseMm = 3;
    snapshot.layerMm = {3, 2.5};
    snapshot.tensionMm = 2;
    snapshot.postMm = 4;
    order.thicknessSnapshot = snapshot;
    order.aHalf = 1;
    order.hHalf = 1;
    order.isStainless = true;
    order.isOfficial = true;
    order.legacyLengthM = 3.78;
    order.legacyWidthM = 2.16;
    order.legacyHeightM = 2.7;
    order.quantity = 1;
    order.specialNotes = QStringLiteral("Roof hatch on side B");
    order.priority = OrderPriority::urgent;
    order.status = OrderStatus::approved;
    // The cancellation fields stay filled although the status is approved: the order was cancelled
    // at(2) and reactivated at(3). Each of these times has its own offset, so two swapped fields
    // show up in a comparison.
    order.statusBeforeCancel = QStringLiteral("approved");
    order.cancelledByUserId = QStringLiteral("manager-1");
    order.cancelledAt = at(2);
    order.cancellationReason = QStringLiteral("Customer withdrew");
    order.reactivatedByUserId = QStringLiteral("manager-1");
    order.reactivatedAt = at(3);
    order.plannedAssemblyDate = at(4);
    order.plannedAssemblyDateKeys = {QStringLiteral("2024-05-06"), QStringLiteral("2024-05-07")};
    order.plannedAssemblyDateAssignedAt = at(5);
    order.plannedAssemblyDateAssignedByUserId = QStringLiteral("planner-1");
    order.assemblyPlanSortAt = at(6);
    order.approvedByUserId = QStringLiteral("manager-1");
    order.approvedAt = at(7);
    order.productionStageSnapshot = {QStringLiteral("Sac Kesim"), QStringLiteral("Büküm")};
    order.completedProductionStages = {entry(QStringLiteral("Sac Kesim"))};
    order.activeRevisionNumber = 1;
    order.activeSourceOfferId = QStringLiteral("18CC251F400-2-R1");
    order.activeProductionRevisionNumber = 1;
    // Must come after the stage snapshot and the completed stages are set, because the second run
    // copies both. Run 0 has its single stage done; run 1 has one of two done, matching the
    // order's active production revision.
    order.productionRuns = {
        OrderProductionPipelineRun{0, {QStringLiteral("Sac Kesim")}, {entry(QStringLiteral("Sac Kesim"))}, std::nullopt},
        OrderProductionPipelineRun{1, order.productionStageSnapshot, order.completedProductionStages, at(8)},
    };
    order.isOnHold = true;
    order.holdReason = OrderHoldReason::paymentNotMade;
    // The spaces around the text are part of the value, so a step that trims it becomes visible.
    order.holdNotes = QStringLiteral(" late ");
    order.holdSetByUserId = QStringLiteral("manager-1");
    order.holdSetAt = at(9);
    order.visibleToUserIds = {QStringLiteral("u2"), QStringLiteral("u3")};
    return order;
}

} // namespace orderfixtures
