/*
 * Decides which extra badges and texts an order card carries and builds their wording. The
 * showsBadge tests look at the order's own fields and at its production stage, while the label
 * methods fill a placeholder in a translated format. The assembly label checks its own visibility;
 * the priority label leaves that to its caller.
 */
#include "features/orders/list/order_list_card_display.h"

#include "core/localization/label_translation.h"
#include "features/orders/domain/rules/order_assembly_occupancy.h"
#include "features/orders/detail/order_detail_display.h"
#include "features/orders/domain/rules/order_production_stage_resolver.h"
#include "core/utils/firm_time.h"

namespace features::orders {

bool OrderListRevisedBadgeDisplay::showsBadge(const Order &order, const QSet<QString> &revisedOrderIds)
{
    // Either source is enough: an order with number 0 still shows the badge when its id is in the
    // set.
    return order.activeRevisionNumber >= 1 || revisedOrderIds.contains(order.id);
}

bool OrderListAssemblyBadgeDisplay::showsBadge(const Order &order)
{
    // A planned date whose days the plan cannot read gives the badge nothing to say.
    return order.plannedAssemblyDate.has_value() && !OrderProductionStageResolver::isFullyCompleted(order)
        && !OrderAssemblyOccupancy::dateKeys(order).isEmpty();
}

std::optional<QString> OrderListAssemblyBadgeDisplay::label(const Order &order, const QString &languageCode)
{
    // Sharing the test keeps badge and text together: no text exists for a badge that is not
    // shown.
    if (!showsBadge(order))
        return std::nullopt;
    return LabelTranslation::translate(QStringLiteral("order_list_assembly_date_format"))
        .replace(QStringLiteral("{date}"), OrderAssemblyOccupancy::rangeLabel(order, languageCode));
}

bool OrderPriorityDisplay::showsListBadge(const Order &order)
{
    // Low passes as well as high and urgent, since only normal is left out.
    return order.priority != OrderPriority::normal && !OrderProductionStageResolver::isFullyCompleted(order);
}

QString OrderPriorityDisplay::listBadgeLabel(const Order &order)
{
    return LabelTranslation::translate(QStringLiteral("order_list_priority_format"))
        .replace(QStringLiteral("{priority}"), LabelTranslation::translate(OrderPriorityStorage::labelKey(order.priority)));
}

QString OrderListMetadataDisplay::primaryLine(const Order &order, const QString &languageCode)
{
    return OrderDetailDisplay::formatDate(core::FirmTime::dateOf(order.createdAt), languageCode)
        + QStringLiteral(" · #") + order.sourceOfferNumber;
}

QPointF OrderListConstants::workOrderBadgeNumberOpticalOffset(qreal fontSize)
{
    // At size 10 the vertical shift is 0.5 - 0.8 = -0.3; it is zero at 6.25.
    return QPointF(0, 0.5 - 0.08 * fontSize);
}

} // namespace features::orders
