/*
 * Builds the rows of status choices and shows them in an adaptive sheet. The content widget keeps
 * a working selection: a tap runs toggle, which replaces the selection, redraws the marks and then
 * tells the callback. Rows are looked up by position, which ties them to the order of
 * OrderListStatusFilterNames::values(). The show function wraps the content for the sheet and
 * returns a future that carries no value.
 */
#include "features/orders/list/widgets/orders_vyrel_status_filter_sheet.h"

#include "common/inputs/app_enum_picker_option_item.h"
#include "common/widgets/app_secondary_button.h"
#include "common/widgets/sheets/app_adaptive_vyrel_sheet.h"
#include "common/widgets/sheets/app_shrink_wrapped_sheet_body.h"
#include "common/widgets/vyrel_item_group.h"
#include "common/widgets/vyrel_text_label.h"
#include "core/localization/label_translation.h"
#include "ui/navigation/app_navigator.h"
#include "ui/theme/vyrel_theme_scope.h"

#include <QApplication>
#include <QVBoxLayout>

namespace features::orders {

namespace {

// A bottom sheet whose height the window does not bound still stops growing here.
constexpr qreal kStatusSheetMaxHeight = 420;

} // namespace

OrdersVyrelStatusFilterSheet::OrdersVyrelStatusFilterSheet(OrderListStatusFilterSelection selection, OnChanged onChanged,
                                                           QWidget *parent)
    : QWidget(parent)
    , selection_(std::move(selection))
    , onChanged_(std::move(onChanged))
{
    setObjectName(QStringLiteral("ordersStatusFilterSheet"));
    const KorvalineVyrelTheme &theme = VyrelThemeScope::current();
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    QLabel *title = makeVyrelLabel(LabelTranslation::translate(QStringLiteral("list_filter_sheet_title")),
                                   theme.typography.step(4).withSize(17).withWeight(600).withColor(theme.colors.foreground));
    title->setObjectName(QStringLiteral("ordersStatusFilterTitle"));
    title->setWordWrap(true);
    column->addWidget(title);
    column->addSpacing(12);
    auto *group = new VyrelItemGroup;
    group->setObjectName(QStringLiteral("ordersStatusFilterOptions"));
    // `options_` must be filled in the order of values(), one row for each filter, because
    // option() uses a filter's index there as the row's index. A skipped row would put the marks
    // on the wrong choices.
    for (OrderListStatusFilter filter : OrderListStatusFilterNames::values()) {
        auto *item = new AppEnumPickerOptionItem(LabelTranslation::translate(OrderListStatusFilterNames::labelKey(filter)),
                                                 QString(), false, [this, filter] { toggle(filter); });
        item->setObjectName(QStringLiteral("ordersStatusOption_") + OrderListStatusFilterNames::name(filter));
        options_.append(item);
        group->addRow(item);
    }
    // Runs once the rows exist, so the sheet opens with the marks of the selection it was given.
    updateMarks();
    column->addWidget(group);
    column->addSpacing(12);
    auto *done = new AppSecondaryButton([this] { AppNavigator::popRouteOf(this); },
                                        LabelTranslation::translate(QStringLiteral("list_filter_sheet_done")), std::nullopt, false,
                                        true, 44);
    done->setObjectName(QStringLiteral("ordersStatusFilterDone"));
    column->addWidget(done);
}

AppEnumPickerOptionItem *OrdersVyrelStatusFilterSheet::option(OrderListStatusFilter filter) const
{
    // indexOf gives -1 for a filter that values() does not list; the size check covers a row that
    // has not been appended yet. Both end in null.
    const qsizetype index = OrderListStatusFilterNames::values().indexOf(filter);
    return index >= 0 && index < options_.size() ? options_.at(index) : nullptr;
}

void OrdersVyrelStatusFilterSheet::toggle(OrderListStatusFilter filter)
{
    // The marks are redrawn before the callback runs, so the rows already agree with the selection
    // the owner receives. An empty callback is skipped.
    selection_ = selection_.toggle(filter);
    updateMarks();
    if (onChanged_)
        onChanged_(selection_);
}

void OrdersVyrelStatusFilterSheet::updateMarks()
{
    // While everything is selected only the all row carries a mark.
    const bool all = selection_.isAllSelected();
    for (OrderListStatusFilter filter : OrderListStatusFilterNames::values()) {
        // `!all` keeps the single rows unmarked while everything is selected, whatever contains()
        // answers for them. With two statuses selected, those two rows are marked and the all row
        // is not.
        if (AppEnumPickerOptionItem *item = option(filter))
            item->setSelected(filter == OrderListStatusFilter::all ? all : !all && selection_.contains(filter));
    }
}

QFuture<void> showOrdersVyrelStatusFilterSheet(QWidget *context, OrdersVyrelStatusFilterSheet::OnChanged onChanged,
                                               OrderListStatusFilterSelection selection)
{
    const bool side = AppAdaptiveVyrelSheet::isSideSheet(context);
    // The builder captures by value, so it does not depend on this call's parameters and locals
    // still being there when it runs.
    QFuture<QVariant> closed = AppAdaptiveVyrelSheet::show(context, [=](QWidget *sheetContext) -> QWidget * {
        auto *body = new OrdersVyrelStatusFilterSheet(selection, onChanged);
        body->setAutoFillBackground(false);
        return appShrinkWrappedSheetBody(body, appAdaptiveSheetBodyOptions(sheetContext, side, kStatusSheetMaxHeight,
                                                                           QStringLiteral("ordersStatusFilterScroll")));
    });
    // Drops the sheet's result. With qApp as its context the continuation runs on the
    // application's thread and does not need the opening widget to stay alive.
    return closed.then(qApp, [](const QVariant &) {});
}

} // namespace features::orders
