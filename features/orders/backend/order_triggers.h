#pragma once

#include "cloud/functions/trigger_registry.h"
#include "features/features_namespace.h"

#include <QString>

namespace features::orders {

// The back end's notices about orders. Registered by the process that hosts the back end.
//
// "notifyOrderEvents" — runs after every write of companies/{companyId}/{productId}/root/orders/{id}:
//   - a new order puts an "order_created" entry into the inbox of every member who may see the
//     order and may hear about orders ("orders" preference switch shown to them);
//   - a completed production stage (one more entry in the run in force) puts a
//     "production_stage_changed" entry, with the stage's name, into the inbox of every member
//     who may see the order and may hear about production stages;
//   - nothing else notifies anybody. The one who made the change hears nothing of it.
//   Each entry leads to the order ("order_detail" with "orderId") and carries the source offer's
//   number, the work-order number, the customer, the volume and the material. Entry ids name the
//   event (the order, and for a stage the run, the stage's place and time), so a run repeated
//   for the same write finds its entries there and adds none; the recipient's preferences decide
//   through the inbox writer as for every other entry.
//
// "notifyRevisionEvents" — runs after every write of .../root/order_revisions/{id}: a new request
//   ("order_revision_requested") and the customer's approval ("order_revision_approved") put an
//   entry into the inbox of every member, but the one who wrote it, who may see the revision's
//   order and hear about order revisions; the entry leads to the order as the order's do.
class OrderTriggers {
public:
    static inline const QString kNotifyOrderEvents = QStringLiteral("notifyOrderEvents");
    static inline const QString kPattern = QStringLiteral("companies/{companyId}/{productId}/root/orders/{id}");
    static inline const QString kNotifyRevisionEvents = QStringLiteral("notifyRevisionEvents");
    static inline const QString kRevisionPattern = QStringLiteral("companies/{companyId}/{productId}/root/order_revisions/{id}");

    static void registerIn(cloud::TriggerRegistry &registry);
    // The trigger's run for one committed write.
    static QCoro::Task<void> notifyOrderEvents(cloud::TriggerEvent event);
    static QCoro::Task<void> notifyRevisionEvents(cloud::TriggerEvent event);
};

} // namespace features::orders
