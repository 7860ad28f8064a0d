/*
 * Picks an order's status text by the first rule that holds, ending with the approved text when no
 * completed stage offers a usable label.
 */
#include "features/orders/list/order_status_display.h"

#include "core/localization/label_translation.h"
#include "features/orders/domain/rules/order_production_stage_resolver.h"

namespace features::orders {

QString OrderStatusDisplay::label(const Order &order)
{
    if (order.status == OrderStatus::cancelled)
        return LabelTranslation::translate(QStringLiteral("order_status_cancelled"));
    if (order.isOnHold)
        return LabelTranslation::translate(QStringLiteral("order_status_on_hold"));
    // Ahead of the stage lookup, so a waiting order never shows a stage name.
    if (order.status == OrderStatus::pendingApproval)
        return LabelTranslation::translate(QStringLiteral("order_status_pending_approval"));
    if (const std::optional<OrderProductionStageEntry> last = OrderProductionStageResolver::lastCompletedEntry(order)) {
        const QString stage = last->stageLabel.trimmed();
        // A label of spaces only counts as none and falls through to the approved text.
        if (!stage.isEmpty())
            return stage;
    }
    return LabelTranslation::translate(QStringLiteral("order_status_approved"));
}

} // namespace features::orders
