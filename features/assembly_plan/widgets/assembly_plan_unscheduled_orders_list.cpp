#include "features/features_namespace.h"
#include "features/assembly_plan/widgets/assembly_plan_unscheduled_orders_list.h"

#include "common/widgets/vyrel_item_group.h"
#include "common/widgets/vyrel_text_label.h"
#include "core/localization/label_translation.h"
#include "core/stores/app_settings.h"
#include "core/utils/locale_number_helper.h"
#include "features/assembly_plan/widgets/assembly_plan_order_badges.h"
#include "features/assembly_plan/widgets/assembly_plan_order_row.h"
#include "features/offers/utils/offer_material_type.h"
#include "features/orders/utils/order_work_order_display.h"
#include "ui/theme/app_list_badge_colors.h"
#include "ui/theme/vyrel_theme_scope.h"

#include <QLabel>
#include <QVBoxLayout>

namespace features::assembly_plan {

using orders::Order;

namespace {

constexpr int kLeadingWidth = 58;

// The narrow column before the customer: work-order number, volume, material, official mark.
QWidget *leadingColumn(const Order &order, const QString &languageCode)
{
    const KorvalineVyrelTheme &theme = VyrelThemeScope::current();
    auto *leading = new QWidget;
    leading->setObjectName(QStringLiteral("assemblyPlanOrderLeading"));
    leading->setFixedWidth(kLeadingWidth);
    auto *column = new QVBoxLayout(leading);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(4);
    if (QWidget *badge = AssemblyPlanOrderBadges::workOrder(order))
        column->addWidget(badge);
    QWidget *volume = AssemblyPlanOrderBadges::volume(core::LocaleNumberHelper::format(languageCode, order.volume, 2));
    volume->setFixedWidth(kLeadingWidth);
    column->addWidget(volume);
    const bool stainless = offers::isStainlessMaterial(order.isStainless, order.material);
    QLabel *material = makeVyrelLabel(offers::listMaterialTypeLabel(order.isStainless, order.material),
                                      theme.typography.step(4).withSize(11).withWeight(600));
    material->setObjectName(QStringLiteral("assemblyPlanOrderMaterial"));
    material->setAlignment(Qt::AlignCenter);
    material->setWordWrap(true);
    applyVyrelTextStyle(material, theme.typography.step(4).withSize(11).withWeight(600).withColor(
                                      AppListBadgeColors::material(VyrelThemeScope::isDark(), stainless).text));
    column->addWidget(material);
    if (order.isOfficial) {
        QLabel *official = makeVyrelLabel(LabelTranslation::translate(QStringLiteral("status_official")),
                                          theme.typography.step(4).withSize(11).withWeight(600));
        official->setObjectName(QStringLiteral("assemblyPlanOrderOfficial"));
        official->setAlignment(Qt::AlignCenter);
        VyrelThemeScope::colorLabel(official, &VyrelColorScheme::primary);
        column->addWidget(official);
    }
    return leading;
}

} // namespace

AssemblyPlanUnscheduledOrdersList::AssemblyPlanUnscheduledOrdersList(QList<Order> orders,
                                                                     std::function<void(const Order &)> onSelect, QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("assemblyPlanUnscheduledOrders"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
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
    auto *group = new VyrelItemGroup;
    for (const Order &order : orders) {
        auto *row = new AssemblyPlanOrderRow(leadingColumn(order, language), order.customerTitle,
                                             orders::OrderWorkOrderDisplay::listLabel(order), 3,
                                             [onSelect, order] {
                                                 if (onSelect)
                                                     onSelect(order);
                                             });
        row->setObjectName(QStringLiteral("assemblyPlanUnscheduledOrder_") + order.id);
        group->addRow(row);
    }
    column->addWidget(group);
}

} // namespace features::assembly_plan
