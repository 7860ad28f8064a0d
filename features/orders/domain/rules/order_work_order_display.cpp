/*
 * Turns an order's optional work-order number and its active revision number into display text and
 * a file-name token. The number is tested before it is read, and the fixed wording comes from
 * translation keys whose placeholders are filled in here.
 */
#include "features/orders/domain/rules/order_work_order_display.h"

#include "core/localization/label_translation.h"

namespace features::orders {

QString OrderWorkOrderDisplay::numberLabel(const Order &order)
{
    if (!order.workOrderNumber)
        return LabelTranslation::translate(QStringLiteral("order_work_order_unassigned"));
    return QString::number(*order.workOrderNumber);
}

QString OrderWorkOrderDisplay::localizedLabel(const Order &order)
{
    return localizedLabel(order, LabelTranslation::currentLanguage());
}

QString OrderWorkOrderDisplay::localizedLabel(const Order &order, const QString &languageCode)
{
    if (!order.workOrderNumber)
        return LabelTranslation::translate(QStringLiteral("order_work_order_unassigned"), languageCode);
    const QString number = QString::number(*order.workOrderNumber);
    // Revisions count from 1, so a lower value means none is in force: number 3000 at revision 0
    // gives just "3000".
    if (order.activeRevisionNumber < 1)
        return number;
    return LabelTranslation::translate(QStringLiteral("order_work_order_revision_label"), languageCode)
        .replace(QStringLiteral("{number}"), number)
        .replace(QStringLiteral("{revision}"), QString::number(order.activeRevisionNumber));
}

QString OrderWorkOrderDisplay::listLabel(const Order &order)
{
    // The whole localized label goes into the placeholder, so an unnumbered order shows the
    // unassigned text inside this format and a revised one brings its revision along.
    return LabelTranslation::translate(QStringLiteral("order_list_work_order_format"))
        .replace(QStringLiteral("{number}"), localizedLabel(order));
}

std::optional<OrderWorkOrderBadge> OrderWorkOrderDisplay::listLeadingBadge(const Order &order)
{
    if (!order.workOrderNumber)
        return std::nullopt;
    OrderWorkOrderBadge badge{QString::number(*order.workOrderNumber), std::nullopt};
    if (order.activeRevisionNumber >= 1)
        badge.revisionLine = LabelTranslation::translate(QStringLiteral("order_list_work_order_revision_line"))
                                 .replace(QStringLiteral("{revision}"), QString::number(order.activeRevisionNumber));
    return badge;
}

QString OrderWorkOrderDisplay::fileNameToken(const Order &order)
{
    // The fallback is the id and not a translated text, so the token does not change with the
    // language.
    return order.workOrderNumber ? QString::number(*order.workOrderNumber) : order.id;
}

} // namespace features::orders
