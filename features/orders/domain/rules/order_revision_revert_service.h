#pragma once

#include "features/features_namespace.h"
#include "features/offers/domain/offer.h"
#include "features/orders/domain/order.h"
#include "features/orders/domain/order_production_pipeline_run.h"
#include "features/orders/domain/order_revision.h"

#include <QList>

namespace features::orders {

// An order put back as it was before its active revision: on its baseline offer and on the
// production run it had before.
class OrderRevisionRevertService {
public:
    // OrderRevisionStateError ("Cannot revert revision n while m is active.") when `revision` is
    // not the order's active revision. A revision offer as baseline prices the order by its place
    // in `baselineGroup`, the group of the order's revision that carries that offer.
    static Order revertApprovedRevision(const offers::Offer &baseline, const Order &order, const OrderRevision &revision,
                                        const QStringList &baselineGroup = {});

private:
    static OrderProductionPipelineRun resolveRestoredRun(const Order &order, const QList<OrderProductionPipelineRun> &runs,
                                                         qint64 previousRevisionNumber);
};

} // namespace features::orders
