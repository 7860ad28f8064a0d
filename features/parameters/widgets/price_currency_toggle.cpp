/*
 * Sets up a sliding segmented control with one segment per currency. The base control works with
 * QVariant values, so each currency travels as its enum value cast to int and is cast back when a
 * segment is chosen.
 */
#include "features/features_namespace.h"
#include "features/parameters/widgets/price_currency_toggle.h"

namespace features::parameters {

namespace {

AppSlidingSegmentedControl::Options toggleOptions(PriceCurrency selected, std::function<void(PriceCurrency)> onChanged)
{
    AppSlidingSegmentedControl::Options options;
    options.selected = QVariant::fromValue(static_cast<int>(selected));
    options.segments = {{QVariant::fromValue(static_cast<int>(PriceCurrency::tl)), QStringLiteral("TL")},
                        {QVariant::fromValue(static_cast<int>(PriceCurrency::usd)), QStringLiteral("USD")},
                        {QVariant::fromValue(static_cast<int>(PriceCurrency::eur)), QStringLiteral("EUR")}};
    options.segmentWidth = PriceCurrencyToggle::kSegmentWidth;
    options.onChanged = [onChanged = std::move(onChanged)](const QVariant &value) {
        // An empty callback is allowed and makes a choice go unreported.
        if (onChanged)
            onChanged(static_cast<PriceCurrency>(value.toInt()));
    };
    return options;
}

} // namespace

PriceCurrencyToggle::PriceCurrencyToggle(PriceCurrency selected, std::function<void(PriceCurrency)> onChanged,
                                         QWidget *parent)
    : AppSlidingSegmentedControl(toggleOptions(selected, std::move(onChanged)), parent)
{
    setObjectName(QStringLiteral("priceCurrencyToggle"));
    setFixedHeight(kHeight);
}

void PriceCurrencyToggle::setCurrency(PriceCurrency currency)
{
    // Wrapped as an int like the segment values, so that the selection can be compared with them.
    setSelected(QVariant::fromValue(static_cast<int>(currency)));
}

} // namespace features::parameters
