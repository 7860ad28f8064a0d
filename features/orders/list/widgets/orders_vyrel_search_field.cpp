/*
 * Configures the shared list search field for use with orders: a helper packs the caller's text
 * and callbacks into the base class's options, and the constructor passes these to the base before
 * it names the widget.
 */
#include "features/orders/list/widgets/orders_vyrel_search_field.h"

#include "common/widgets/app_vyrel_compact_control_style.h"

namespace features::orders {

namespace {

ListSearchField::Options ordersSearchOptions(const QString &text, std::function<void(const QString &)> onChanged,
                                             std::function<void()> onCleared)
{
    ListSearchField::Options options;
    options.text = text;
    options.hintKey = QStringLiteral("orders_search_hint");
    options.onChanged = std::move(onChanged);
    options.onCleared = std::move(onCleared);
    // The field is 4 lower than a toolbar control: a control height of 40 would give 36.
    options.height = appVyrelToolbarControlHeight() - 4;
    options.capitalization = AppTextCapitalization::sentences;
    options.autofocus = false;
    return options;
}

} // namespace

OrdersVyrelSearchField::OrdersVyrelSearchField(const QString &text, std::function<void(const QString &)> onChanged,
                                               std::function<void()> onCleared, QWidget *parent)
    : ListSearchField(ordersSearchOptions(text, std::move(onChanged), std::move(onCleared)), parent)
{
    setObjectName(QStringLiteral("ordersSearchField"));
}

} // namespace features::orders
