/*
 * Shows the status selection as a toolbar trigger and opens the filter sheet on a click. The
 * trigger labels itself from its own copy of the selection. Taps in the sheet go to `onChanged_`
 * and leave that copy alone, so the owner has to call setSelection for the label to follow.
 */
#include "features/orders/list/widgets/orders_vyrel_status_filter.h"

#include "core/localization/label_translation.h"
#include "features/orders/list/widgets/orders_vyrel_status_filter_sheet.h"
#include "ui/theme/korvaline_vyrel_icons.h"
#include "ui/theme/vyrel_theme_scope.h"

namespace features::orders {

namespace {

constexpr char32_t kStatusFilterGlyph = 0xE152; // the list filter trigger's funnel

} // namespace

OrdersVyrelStatusFilter::OrdersVyrelStatusFilter(OrderListStatusFilterSelection selection, OnChanged onChanged, QWidget *parent)
    : OrdersToolbarTrigger(AppIconData::duziva(kStatusFilterGlyph),
                           KorvalineVyrelIcons::duziva(KorvalineVyrelIcons::Role::chevronDown), parent)
    , selection_(std::move(selection))
    , onChanged_(std::move(onChanged))
{
    setObjectName(QStringLiteral("ordersStatusFilter"));
    connect(this, &QAbstractButton::clicked, this, &OrdersVyrelStatusFilter::openSheet);
    VyrelThemeScope::followLanguage(this, [this] {
        setAccessibleName(LabelTranslation::translate(QStringLiteral("list_filter_label")));
        setText(selection_.summaryLabel());
        updateGeometry();
        update();
    });
}

// Does not call `onChanged_`, so the owner can call this from within that callback without
// starting a loop.
void OrdersVyrelStatusFilter::setSelection(const OrderListStatusFilterSelection &selection)
{
    selection_ = selection;
    setText(selection_.summaryLabel());
    updateGeometry();
    update();
}

void OrdersVyrelStatusFilter::openSheet()
{
    showOrdersVyrelStatusFilterSheet(this, onChanged_, selection_);
}

} // namespace features::orders
