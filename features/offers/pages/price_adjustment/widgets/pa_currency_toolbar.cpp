/*
 * Lets the user switch the display currency and shows the matching exchange rate beside the
 * selector. A choice passes through choose() to the state as a detached task, and the state's
 * changed signal leads to refresh(), which sets both the selector and the badge from the state.
 * The state therefore stays the only source of the current currency.
 */
#include "features/features_namespace.h"
#include "features/offers/pages/price_adjustment/widgets/pa_currency_toolbar.h"

#include "common/selection/app_sliding_segmented_control.h"
#include "common/widgets/exchange_rate_badge.h"
#include "core/localization/label_translation.h"
#include "core/utils/detached_task.h"
#include "features/offers/controllers/price_adjustment_state.h"
#include "features/offers/pages/price_adjustment/constants/price_adjustment_constants.h"

#include <QHBoxLayout>

namespace features::offers {

namespace {

// Tells which currencies have a rate to show. TL gives false, and so does any unknown code, which
// hides the badge.
bool hasRateChip(const QString &currency)
{
    return currency == QLatin1String("USD") || currency == QLatin1String("EUR");
}

} // namespace

PaCurrencyToolbar::PaCurrencyToolbar(PriceAdjustmentState *state, QWidget *parent)
    : QWidget(parent)
    , state_(state)
{
    setObjectName(QStringLiteral("paCurrencyToolbar"));
    const QString currency = state_->displayCurrency();
    // The badge needs a currency from the start, even when none is to be shown. With TL it is
    // built for USD, and the refresh() at the end of the constructor hides it.
    badge_ = new ExchangeRateBadge(hasRateChip(currency) ? currency : QStringLiteral("USD"),
                                   state_->rateOf(hasRateChip(currency) ? currency : QStringLiteral("USD")),
                                   LabelTranslation::currentLanguage());
    badge_->setObjectName(QStringLiteral("paExchangeRateBadge"));

    AppSlidingSegmentedControl::Options options;
    options.selected = currency;
    options.segments = {{QStringLiteral("TL"), QStringLiteral("TL")},
                        {QStringLiteral("USD"), QStringLiteral("USD")},
                        {QStringLiteral("EUR"), QStringLiteral("EUR")}};
    options.segmentWidth = PriceAdjustmentConstants::kCurrencySegmentWidth;
    // The selector takes the same path as a caller of choose(), so both follow the same rules.
    options.onChanged = [this](const QVariant &value) { choose(value.toString()); };
    selector_ = new AppSlidingSegmentedControl(std::move(options));
    selector_->setObjectName(QStringLiteral("paCurrencySelector"));

    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(8);
    row->addStretch(1);
    row->addWidget(badge_, 0, Qt::AlignVCenter);
    row->addWidget(selector_, 0, Qt::AlignVCenter);

    connect(state_, &PriceAdjustmentState::changed, this, &PaCurrencyToolbar::refresh);
    refresh();
}

void PaCurrencyToolbar::choose(const QString &code)
{
    // The settings write is awaited before the adjustments are cleared; a failure goes to the
    // error dialog and leaves the typed amounts alone.
    DetachedTask::start(state_->onDisplayCurrencyChanged(code));
}

void PaCurrencyToolbar::refresh()
{
    const QString currency = state_->displayCurrency();
    // Set from the state and not from the click, so a currency changed elsewhere shows up here
    // too.
    selector_->setSelected(currency);
    const bool chip = hasRateChip(currency);
    badge_->setVisible(chip);
    // Skipped for TL, where the hidden badge keeps its last currency and rate until USD or EUR
    // returns.
    if (chip)
        badge_->setRate(currency, state_->rateOf(currency), LabelTranslation::currentLanguage());
}

} // namespace features::offers
