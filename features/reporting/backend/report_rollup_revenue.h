#pragma once

#include "cloud/documents/timestamp.h"
#include "features/features_namespace.h"
#include "features/orders/domain/financial_record.h"
#include "features/orders/domain/order.h"
#include "features/reporting/domain/reporting_period.h"
#include "features/reporting/domain/reporting_record_refs.h"
#include "features/reporting/domain/reporting_summary.h"

#include <QHash>
#include <QList>
#include <QString>

#include <optional>

namespace features::reporting {

// The money side of a rollup, which only the back end computes: it alone reads every financial
// record. A non-cancelled order counts in the period of its first approval, priced by the record
// of its revision in force (priceExclVat × quantity, in lira at the record's own rate), with that
// record's cost snapshot when it has one.
class ReportRollupRevenue {
public:
    // Lira per unit of the settings today, for records that were filed without a rate.
    struct SettingsRates {
        double usdRate = 0.0;
        double eurRate = 0.0;
    };

    // The firm's financial records by order id, ready to be asked per order.
    class Records {
    public:
        // A copy of `records` is kept.
        explicit Records(const QList<orders::FinancialRecord> &records);
        // The records stay where they are and must outlive this.
        explicit Records(const RecordRefs<orders::FinancialRecord> &records);
        // The record of the order's revision in force, else the newest one before it; none when
        // the order has no record.
        const orders::FinancialRecord *inForce(const orders::Order &order) const;
        // When the order was first approved: the earlier of the order's approval and its own
        // (revision 0) record's; none for an order never approved.
        std::optional<cloud::Timestamp> firstApproval(const orders::Order &order) const;

    private:
        void index(const RecordRefs<orders::FinancialRecord> &records);

        QList<orders::FinancialRecord> kept_;
        QHash<QString, QList<const orders::FinancialRecord *>> byOrder_;
    };

    struct Figures {
        ReportingCostBreakdown costBreakdown;
        double revenueExclVatTry = 0.0;
        double revenueWithCostExclVatTry = 0.0;
        qint64 ordersApproved = 0;
        qint64 ordersApprovedWithCost = 0;
        // Records in dollars or euros without a rate of their own, converted at the settings'.
        qint64 ordersAtSettingsRate = 0;
    };

    static Figures compute(const QList<orders::Order> &orders, const Records &records, const ReportingPeriod &period,
                           const SettingsRates &rates);
    static Figures compute(const RecordRefs<orders::Order> &orders, const Records &records, const ReportingPeriod &period,
                           const SettingsRates &rates);
    // `summary` with the money figures in it (and `hasData` decided again).
    static ReportingSummary withFigures(ReportingSummary summary, const Figures &figures);

    // The record's price of its units in lira; `usedSettingsRate` is set when the record had no
    // rate of its own for a foreign currency.
    static double revenueTry(const orders::FinancialRecord &record, const SettingsRates &rates, bool *usedSettingsRate = nullptr);
};

} // namespace features::reporting
