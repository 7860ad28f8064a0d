/*
 * Lets the user pick one order from a list and hands it back to a waiting coroutine. The sheet
 * does not return the order itself: a tapped row closes the route with its position in the list,
 * and the coroutine looks that position up in its own copy. Both copies must therefore keep the
 * same order of entries while the sheet is open. Closing in another way yields no order.
 */
#include "features/features_namespace.h"
#include "features/assembly_plan/widgets/assembly_plan_link_order_sheet.h"

#include "common/widgets/app_secondary_button.h"
#include "common/widgets/sheets/app_adaptive_vyrel_sheet.h"
#include "common/widgets/vyrel_item_group.h"
#include "common/widgets/vyrel_text_label.h"
#include "core/localization/label_translation.h"
#include "core/utils/fixed_point_text.h"
#include "features/assembly_plan/widgets/assembly_plan_order_badges.h"
#include "features/assembly_plan/widgets/assembly_plan_order_row.h"
#include "features/assembly_plan/widgets/assembly_vyrel_sheet_scaffold.h"
#include "features/orders/domain/rules/order_work_order_display.h"
#include "ui/navigation/app_navigator.h"
#include "ui/theme/vyrel_theme_scope.h"

#include <QCoroFuture>
#include <QLabel>
#include <QScrollArea>
#include <QVBoxLayout>

namespace features::assembly_plan {

using orders::Order;

namespace {

constexpr int kListMaxHeight = 360;

} // namespace

QString AssemblyPlanLinkOrderSheet::volumeText(double volume) { return core::FixedPointText::format(volume, 1); }

AssemblyPlanLinkOrderSheet::AssemblyPlanLinkOrderSheet(QList<Order> orders, QWidget *parent)
    : QWidget(parent)
    , orders_(std::move(orders))
{
    setObjectName(QStringLiteral("assemblyPlanLinkOrderSheet"));
    QWidget *body = nullptr;
    if (orders_.isEmpty()) {
        QLabel *empty = makeVyrelLabel(LabelTranslation::translate(QStringLiteral("assembly_plan_link_order_empty")),
                                       VyrelThemeScope::current().typography.step(4).withSize(14).withWeight(400));
        empty->setObjectName(QStringLiteral("assemblyPlanLinkOrderEmpty"));
        empty->setAlignment(Qt::AlignCenter);
        empty->setWordWrap(true);
        VyrelThemeScope::colorLabel(empty, &VyrelColorScheme::mutedForeground);
        body = empty;
    } else {
        auto *group = new VyrelItemGroup;
        for (qsizetype i = 0; i < orders_.size(); ++i) {
            const Order &order = orders_.at(i);
            // The row captures its position by value, since a reference to the loop variable would
            // be dead by the time of a tap. The cast to int matters as well: the waiting coroutine
            // accepts exactly that type and takes another integer type for a cancel.
            auto *row = new AssemblyPlanOrderRow(AssemblyPlanOrderBadges::volume(volumeText(order.volume)), order.customerTitle,
                                                 orders::OrderWorkOrderDisplay::listLabel(order), 2,
                                                 [this, i] { AppNavigator::popRouteOf(this, int(i)); });
            row->setObjectName(QStringLiteral("assemblyPlanLinkOrder_") + order.id);
            group->addRow(row);
        }
        auto *scroll = new QScrollArea;
        scroll->setObjectName(QStringLiteral("assemblyPlanLinkOrderList"));
        scroll->setFrameShape(QFrame::NoFrame);
        scroll->setWidgetResizable(true);
        scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        scroll->viewport()->setAutoFillBackground(false);
        group->setAutoFillBackground(false);
        scroll->setWidget(group);
        scroll->setMaximumHeight(kListMaxHeight);
        // The minimum follows the content up to the cap. A group that asks for 168 pixels gets a
        // minimum of 168; one that asks for 900 gets 360 as both minimum and maximum, and the rest
        // is reached by scrolling.
        scroll->setMinimumHeight(qMin(kListMaxHeight, group->sizeHint().height()));
        body = scroll;
    }
    // Closes without a value, which the coroutine below reads as no choice.
    auto *cancel = new AppSecondaryButton([this] { AppNavigator::popRouteOf(this); },
                                          LabelTranslation::translateTitleCase(QStringLiteral("cancel")), std::nullopt, false,
                                          true, 44);
    cancel->setObjectName(QStringLiteral("assemblyPlanLinkOrderCancel"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->addWidget(new AssemblyVyrelSheetScaffold(
        LabelTranslation::translateTitleCase(QStringLiteral("assembly_plan_link_order_title")), body, {cancel}));
}

QCoro::Task<std::optional<Order>> showAssemblyPlanLinkOrderSheet(QWidget *context, QList<Order> orders)
{
    // The builder takes its own copy of the list, because the coroutine still needs its one after
    // the wait to turn the position into an order.
    QFuture<QVariant> closed = AppAdaptiveVyrelSheet::show(context, [orders](QWidget *sheetContext) -> QWidget * {
        return AssemblyVyrelSheetScaffold::inSheet(sheetContext, new AssemblyPlanLinkOrderSheet(orders),
                                                   QStringLiteral("assemblyPlanLinkOrderScroll"));
    });
    const QVariant result = co_await closed;
    // The type is checked before the number is read: an empty variant converts to 0, so a
    // cancelled sheet would otherwise link the first order.
    if (result.metaType() != QMetaType::fromType<int>())
        co_return std::nullopt;
    const int index = result.toInt();
    if (index < 0 || index >= orders.size())
        co_return std::nullopt;
    co_return orders.at(index);
}

} // namespace features::assembly_plan
