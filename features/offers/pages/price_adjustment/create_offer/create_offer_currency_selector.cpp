/*
 * Adapts a currency toggle to a form that works with display codes as strings. Codes are converted
 * to the toggle's enum on the way in, and the enum's label is reported on the way out, whether the
 * change comes from the toggle or from choose.
 */
#include "features/features_namespace.h"
#include "features/offers/pages/price_adjustment/create_offer/create_offer_currency_selector.h"

#include "features/offers/pages/price_adjustment/create_offer/price_currency_toggle.h"

#include <QHBoxLayout>

namespace features::offers {

CreateOfferCurrencySelector::CreateOfferCurrencySelector(const QString &code,
                                                         std::function<void(const QString &)> onChanged,
                                                         QWidget *parent)
    : QWidget(parent)
    , onChanged_(std::move(onChanged))
{
    setObjectName(QStringLiteral("createOfferCurrencySelector"));
    toggle_ = new PriceCurrencyToggle(priceCurrencyFromDisplayCode(code), [this](PriceCurrency currency) {
        // An empty callback is allowed, and calling an empty std::function would throw.
        if (onChanged_)
            onChanged_(PriceCurrencyToggle::label(currency));
    });
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->addWidget(toggle_);
}

// Moves the toggle without calling onChanged_ itself, which suits updates coming from the form.
void CreateOfferCurrencySelector::setCode(const QString &code)
{
    toggle_->setSelected(priceCurrencyFromDisplayCode(code));
}

// Reports the normalised label and not the argument: "GBP" selects lira, and the lira label is
// what the callback receives.
void CreateOfferCurrencySelector::choose(const QString &code)
{
    const PriceCurrency currency = priceCurrencyFromDisplayCode(code);
    toggle_->setSelected(currency);
    if (onChanged_)
        onChanged_(PriceCurrencyToggle::label(currency));
}

} // namespace features::offers
