/*
 * Offers the price currencies as segments of a sliding control and remembers the selected one. A
 * user's choice travels from the control through its change handler to selected_ and then to the
 * owner; setSelected goes the other way, from the owner to the control. The control knows
 * currencies only as integers, so the enum is converted at each crossing.
 */
#include "features/features_namespace.h"
#include "features/offers/pages/price_adjustment/create_offer/price_currency_toggle.h"

#include "common/selection/app_sliding_segmented_control.h"

#include <QHBoxLayout>

namespace features::offers {

PriceCurrencyToggle::PriceCurrencyToggle(PriceCurrency selected, std::function<void(PriceCurrency)> onChanged,
                                         int height, QWidget *parent)
    : QWidget(parent)
    , selected_(selected)
{
    setObjectName(QStringLiteral("priceCurrencyToggle"));
    AppSlidingSegmentedControl::Options options;
    options.selected = int(selected);
    // Segment ids use the same integer form as options.selected, which is how the control can
    // match the two.
    for (PriceCurrency currency : order())
        options.segments.append({int(currency), label(currency)});
    // selected_ is written before the owner is called, so a setSelected from inside onChanged has
    // the last word.
    options.onChanged = [this, onChanged = std::move(onChanged)](const QVariant &value) {
        const auto currency = PriceCurrency(value.toInt());
        // The control shows the choice at once; the owner may still hand back another value.
        selected_ = currency;
        if (onChanged)
            onChanged(currency);
    };
    control_ = new AppSlidingSegmentedControl(std::move(options), this);
    // The control and this widget get the same fixed height, which fits exactly because the row
    // has no margins.
    control_->setFixedHeight(height);
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->addWidget(control_);
    setFixedHeight(height);
}

void PriceCurrencyToggle::setSelected(PriceCurrency currency)
{
    selected_ = currency;
    control_->setSelected(int(currency));
}

QList<PriceCurrency> PriceCurrencyToggle::order()
{
    // This list sets both which currencies are offered and their order from left to right.
    return {PriceCurrency::tl, PriceCurrency::usd, PriceCurrency::eur};
}

QString PriceCurrencyToggle::label(PriceCurrency currency)
{
    switch (currency) {
    case PriceCurrency::usd:
        return QStringLiteral("USD");
    case PriceCurrency::eur:
        return QStringLiteral("EUR");
    // Lira leaves the switch and shares the final return, which also covers a value outside the
    // enum.
    case PriceCurrency::tl:
        break;
    }
    return QStringLiteral("TL");
}

} // namespace features::offers
