/*
 * Builds its whole content once, in the constructor: either a centred message when there are no
 * orders, or a group with one row per order. Each row shows the order's leading widget, customer
 * title and work order label, and passes its own order to onSelect when tapped. Nothing here
 * updates the rows later, so a changed list of orders needs a new widget.
 */
#include "features/features_namespace.h"
#include "features/assembly_plan/widgets/assembly_plan_unscheduled_orders_list.h"

#include "common/widgets/vyrel_item_group.h"
#include "common/widgets/vyrel_text_label.h"
#include "core/localization/label_translation.h"
#include "core/stores/app_settings.h"
#include "features/assembly_plan/widgets/assembly_plan_order_row.h"
#include "features/assembly_plan/widgets/assembly_vyrel_order_leading.h"
#include "features/orders/domain/rules/order_work_order_display.h"
#include "ui/theme/vyrel_theme_scope.h"

#include <QLabel>
#include <QVBoxLayout>

namespace features::assembly_plan {

using orders::Order;

AssemblyPlanUnscheduledOrdersList::AssemblyPlanUnscheduledOrdersList(QList<Order> orders,
                                                                     std::function<void(const Order &)> onSelect, QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("assemblyPlanUnscheduledOrders"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    // Without orders the message is the only child; the early return keeps an empty group from
    // being added beneath it.
    if (orders.isEmpty()) {
        QLabel *empty = makeVyrelLabel(LabelTranslation::translate(QStringLiteral("assembly_plan_link_order_empty")),
                                       VyrelThemeScope::current().typography.step(4).withSize(14).withWeight(400));
        empty->setObjectName(QStringLiteral("assemblyPlanUnscheduledOrdersEmpty"));
        empty->setAlignment(Qt::AlignCenter);
        empty->setWordWrap(true);
        VyrelThemeScope::colorLabel(empty, &VyrelColorScheme::mutedForeground);
        column->addWidget(empty);
        return;
    }
    const QString language = AppSettings::instance().locale();
    // Created without a parent; adding it to the column at the end makes it a child of this
    // widget.
    auto *group = new VyrelItemGroup;
    for (const Order &order : orders) {
        // The row's callback captures the order and onSelect by value, because the constructor's
        // list and loop variable are gone by the time of a tap. An empty onSelect makes the tap do
        // nothing.
        auto *row = new AssemblyPlanOrderRow(new AssemblyVyrelOrderLeading(order, language, true), order.customerTitle,
                                             orders::OrderWorkOrderDisplay::listLabel(order), 3,
                                             [onSelect, order] {
                                                 if (onSelect)
                                                     onSelect(order);
                                             });
        // The order's id in the name tells the rows apart when they are looked up by object name.
        row->setObjectName(QStringLiteral("assemblyPlanUnscheduledOrder_") + order.id);
        group->addRow(row);
    }
    column->addWidget(group);
}

} // namespace features::assembly_plan
