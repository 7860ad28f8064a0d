#pragma once

#include "cloud/documents/timestamp.h"
#include "features/calculator/domain/resolved_thickness_snapshot.h"
#include "features/features_namespace.h"
#include "features/orders/domain/order_hold_reason.h"
#include "features/orders/domain/order_priority.h"
#include "features/orders/domain/order_production_pipeline_run.h"
#include "features/orders/domain/order_production_stage_entry.h"
#include "features/orders/domain/order_status.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace features::orders {

struct OrderCopyWith;

// One tank unit of an offer the customer accepted: an offer for three tanks becomes three
// orders, each approved, produced, planned, revised and invoiced on its own. A value: every
// change makes a new record (`copyWith`). Fields in the order of the stored document; the stored
// forms are OrderJson's.
//
// Invariants the lifecycle keeps: `status` is cancelled exactly while the order stays cancelled
// or rejected, and `statusBeforeCancel` then names what it was; the five hold fields are set and
// cleared together; `workOrderNumber` is given no later than approval and never changes; the
// top-level stage lists mirror the production run in force whenever that run is written.
struct Order {
    static constexpr qint64 kSchemaVersion = 5;

    QString id;
    std::optional<qint64> workOrderNumber;
    qint64 sourceOfferUnitIndex = 1;
    qint64 sourceOfferQuantity = 1;
    QString sourceOfferId;
    QString sourceOfferNumber;
    std::optional<cloud::Timestamp> sourceOfferDate;
    // The offer's pricing of one unit, in the offer's currency (OrderSourceOfferPricingSnapshot).
    std::optional<QString> sourceOfferCurrency;
    std::optional<bool> sourceOfferIsVatFree;
    std::optional<double> sourceOfferUnitPriceExclVat;
    std::optional<double> sourceOfferUnitPriceInclVat;
    std::optional<bool> sourceOfferIsShippingExcluded;
    std::optional<bool> sourceOfferIsAssemblyExcluded;
    std::optional<QString> sourceOfferPaymentType;
    std::optional<double> sourceOfferExchangeRate;
    std::optional<calculator::ResolvedThicknessSnapshot> thicknessSnapshot;
    QString customerTitle;
    QString city;
    QString contactName;
    QString contactPhone;
    qint64 aFull = 0;
    qint64 aHalf = 0;
    qint64 bFull = 0;
    qint64 bHalf = 0;
    qint64 hFull = 0;
    qint64 hHalf = 0;
    bool isStainless = false;
    bool isOfficial = false;
    // False for an order of an offer that predates module counts: its size is in the legacy
    // metres only.
    bool hasModuleConfiguration = true;
    std::optional<double> legacyLengthM;
    std::optional<double> legacyWidthM;
    std::optional<double> legacyHeightM;
    double volume = 0.0;
    QString material;
    qint64 quantity = 1;
    QString specialNotes;
    OrderPriority priority = OrderPriority::normal;
    OrderStatus status = OrderStatus::pendingApproval;
    cloud::Timestamp createdAt;
    std::optional<QString> createdByUserId;
    // The stored name of the status held before cancelling, kept as text as it was stored.
    std::optional<QString> statusBeforeCancel;
    std::optional<QString> cancelledByUserId;
    std::optional<cloud::Timestamp> cancelledAt;
    std::optional<QString> cancellationReason;
    std::optional<QString> reactivatedByUserId;
    std::optional<cloud::Timestamp> reactivatedAt;
    // Midnight in Istanbul of the first planned assembly day (AssemblyPlanDateCodec).
    std::optional<cloud::Timestamp> plannedAssemblyDate;
    // Every planned day's key, kept only for an assembly of two or more days.
    QStringList plannedAssemblyDateKeys;
    std::optional<cloud::Timestamp> plannedAssemblyDateAssignedAt;
    std::optional<QString> plannedAssemblyDateAssignedByUserId;
    std::optional<cloud::Timestamp> assemblyPlanSortAt;
    std::optional<QString> approvedByUserId;
    std::optional<cloud::Timestamp> approvedAt;
    QStringList productionStageSnapshot;
    QList<OrderProductionStageEntry> completedProductionStages;
    qint64 activeRevisionNumber = 0;
    std::optional<QString> activeSourceOfferId;
    qint64 activeProductionRevisionNumber = 0;
    QList<OrderProductionPipelineRun> productionRuns;
    bool isOnHold = false;
    std::optional<OrderHoldReason> holdReason;
    std::optional<QString> holdNotes;
    std::optional<QString> holdSetByUserId;
    std::optional<cloud::Timestamp> holdSetAt;
    qint64 schemaVersion = kSchemaVersion;
    QStringList visibleToUserIds;

    Order copyWith(const OrderCopyWith &changes) const;

    // Rejected instead of approved: cancelled while it was still waiting for approval.
    bool wasRejectedDuringApproval() const;

    friend bool operator==(const Order &, const Order &) = default;
};

// The changes of one copy of an order. A value not given, or given as none, keeps the field; an
// optional field is emptied only by its clearing flag, and a flag wins over a value given for
// the same field. The order's identity, source unit, customer, quantity, notes, priority,
// creation and schema never change in a copy. `approvedAt`, `approvedByUserId`, `reactivatedAt`
// and `reactivatedByUserId` have no flag: once set they are only overwritten.
struct OrderCopyWith {
    std::optional<qint64> workOrderNumber;
    std::optional<QString> sourceOfferNumber;
    std::optional<cloud::Timestamp> sourceOfferDate;
    std::optional<QString> sourceOfferCurrency;
    std::optional<bool> sourceOfferIsVatFree;
    std::optional<double> sourceOfferUnitPriceExclVat;
    std::optional<double> sourceOfferUnitPriceInclVat;
    std::optional<bool> sourceOfferIsShippingExcluded;
    std::optional<bool> sourceOfferIsAssemblyExcluded;
    std::optional<QString> sourceOfferPaymentType;
    std::optional<double> sourceOfferExchangeRate;
    std::optional<qint64> aFull;
    std::optional<qint64> aHalf;
    std::optional<qint64> bFull;
    std::optional<qint64> bHalf;
    std::optional<qint64> hFull;
    std::optional<qint64> hHalf;
    std::optional<bool> isStainless;
    std::optional<bool> isOfficial;
    std::optional<bool> hasModuleConfiguration;
    std::optional<double> legacyLengthM;
    std::optional<double> legacyWidthM;
    std::optional<double> legacyHeightM;
    std::optional<double> volume;
    std::optional<QString> material;
    std::optional<OrderStatus> status;
    std::optional<QString> statusBeforeCancel;
    std::optional<QString> cancelledByUserId;
    std::optional<cloud::Timestamp> cancelledAt;
    std::optional<QString> cancellationReason;
    std::optional<QString> reactivatedByUserId;
    std::optional<cloud::Timestamp> reactivatedAt;
    std::optional<cloud::Timestamp> plannedAssemblyDate;
    std::optional<QStringList> plannedAssemblyDateKeys;
    std::optional<cloud::Timestamp> plannedAssemblyDateAssignedAt;
    std::optional<QString> plannedAssemblyDateAssignedByUserId;
    std::optional<cloud::Timestamp> assemblyPlanSortAt;
    std::optional<QString> approvedByUserId;
    std::optional<cloud::Timestamp> approvedAt;
    std::optional<QStringList> productionStageSnapshot;
    std::optional<QList<OrderProductionStageEntry>> completedProductionStages;
    std::optional<qint64> activeRevisionNumber;
    std::optional<QString> activeSourceOfferId;
    std::optional<qint64> activeProductionRevisionNumber;
    std::optional<QList<OrderProductionPipelineRun>> productionRuns;
    std::optional<bool> isOnHold;
    std::optional<OrderHoldReason> holdReason;
    std::optional<QString> holdNotes;
    std::optional<QString> holdSetByUserId;
    std::optional<cloud::Timestamp> holdSetAt;
    std::optional<QStringList> visibleToUserIds;

    bool clearSourceOfferExchangeRate = false;
    bool clearStatusBeforeCancel = false;
    bool clearCancelledByUserId = false;
    bool clearCancelledAt = false;
    bool clearCancellationReason = false;
    // Empties every assembly field together: the date, its day keys, who set it and when, and
    // the order's place within its day.
    bool clearPlannedAssemblyDate = false;
    bool clearActiveSourceOfferId = false;
    // Ends the hold and empties its reason, notes, setter and time.
    bool clearHold = false;

    static Order copyWith(const Order &order, const OrderCopyWith &changes);
};

} // namespace features::orders
