#pragma once

#include "cloud/documents/document_store.h"
#include "cloud/functions/trigger_registry.h"
#include "features/features_namespace.h"

#include <QCoroTask>
#include <QString>

#include <vector>

namespace features::reporting {

// The back end keeps a rollup document for every week and month of a firm (ReportingSummary::
// toFirestore under ReportingPeriodResolver::rollupDocumentId).
//
// "rollupOffers", "rollupOrders", "rollupFinancialRecords" run after every write of the firm's
// offers, orders and financial records, a removal included; the runs waiting together are one
// (TriggerRegistry::registerBatchTrigger). Each marks, from the records before and after the
// writes, the weeks and months whose figures they may change (offer dates, order creation and
// first approval, entries of the run in force, the date of the offer an order converts) in the
// firm's queue document ("report_rollup_queue/pending" under the product root, which no client
// reaches), in one transaction; that write starts "rebuildReportRollups". So a burst of writes
// costs a few marking transactions, and its marks pile up while a rebuild runs: the next rebuild
// takes them all. The rebuild brings the firm's records up to date (the back end keeps them
// decoded between rebuilds, indexed by the periods they count in, and reads again only what the
// store's log of writes names since; the periods those changes moved are rebuilt too, marked
// first when no mark names them), recomputes every marked period from the records that period
// is counted from, and clears the marks it covered; marks made meanwhile wait for its next turn.
// Neither a write's cost nor a rebuild's grows with the firm's records outside the marked
// periods. A firm's rebuilds go one at a time on a server, and a run repeated for the same write
// only marks again what is recomputed from the same state. Each rollup carries the store's change
// sequence its records were read at ("sourceSequence") and is written only over one read at the
// same or an earlier one: two servers on one database rebuilding a firm at once never leave an
// older result over a newer one.
//
// "rollupSettingsRates" runs after every write of the firm's organisation settings: a change of
// its dollar or euro rate marks the periods of the orders whose record has no rate of its own,
// whose revenue is converted at the settings' rate.
//
// At every start of the back end the firm's missing and outdated rollups (a period with records
// but no document, or one written by an earlier version of these rules) are marked and rebuilt
// once, together with the marks a stop left behind.
class ReportRollupTriggers {
public:
    static inline const QString kRollupOffers = QStringLiteral("rollupOffers");
    static inline const QString kRollupOrders = QStringLiteral("rollupOrders");
    static inline const QString kRollupFinancialRecords = QStringLiteral("rollupFinancialRecords");
    static inline const QString kRollupSettingsRates = QStringLiteral("rollupSettingsRates");
    // After every write of a firm's queue document: the rebuild of what it marks.
    static inline const QString kRebuildReportRollups = QStringLiteral("rebuildReportRollups");
    // The start task of every store the back end opens.
    static inline const QString kRebuildAtStart = QStringLiteral("rebuildReportRollupsAtStart");

    static void registerIn(cloud::TriggerRegistry &registry);

    // The trigger's run for committed writes: the runs waiting together are one, and mark their
    // periods in one transaction per firm.
    static QCoro::Task<void> markTouchedPeriodsOf(std::vector<cloud::TriggerEvent> events);
    // The same for one write.
    static QCoro::Task<void> markTouchedPeriods(cloud::TriggerEvent event);
    static QCoro::Task<void> markRateChange(cloud::TriggerEvent event);
    // Marks the missing and outdated rollups of every firm of `store` and rebuilds them.
    static QCoro::Task<void> rebuildAtStart(cloud::DocumentStore store);
    // Recomputes the marked periods of one firm until none is left.
    static QCoro::Task<void> rebuildMarked(cloud::DocumentStore store, QString companyId, QString productId);
};

} // namespace features::reporting
