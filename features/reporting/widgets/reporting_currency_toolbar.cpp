/*
 * Puts the exchange rate and the currency switch at the right end of a bar of fixed height. Both
 * are optional and independent: the badge depends on a usable rate, the switch on a registered
 * factory. The bar does not change its own figures after a switch; the choice goes out through
 * onChanged.
 */
#include "features/reporting/widgets/reporting_currency_toolbar.h"

#include "common/widgets/exchange_rate_badge.h"
#include "features/features_namespace.h"
#include "features/reporting/utils/reporting_currency_converter.h"
#include "features/reporting/utils/reporting_display_formatter.h"
#include "features/reporting/widgets/reporting_views.h"

#include <QHBoxLayout>

namespace features::reporting {

ReportingCurrencyToolbar::ReportingCurrencyToolbar(const ReportingDisplaySettings &display,
                                                   std::function<void(PriceCurrency)> onChanged, QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("reportingCurrencyToolbar"));
    setFixedHeight(kHeight);
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    // The stretch comes first and takes the free width, which pushes what follows to the right.
    row->addStretch(1);
    // Lira has no rate, so it gets no badge, and neither does a currency whose rate is unusable.
    // The spacing belongs to the badge and is left out with it.
    if (const std::optional<double> rate =
            ReportingCurrencyConverter::rateForCurrency(display.currency, display.eurRate, display.usdRate)) {
        badge_ = new ExchangeRateBadge(ReportingDisplayFormatter::currencyCode(display.currency), *rate,
                                       display.languageCode);
        // The badge gives way to the switch when the line is short.
        badge_->setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Fixed);
        row->addWidget(badge_, 0, Qt::AlignVCenter);
        row->addSpacing(8);
    }
    // Without a factory the bar has no switch, toggle_ is not set here and onChanged is never
    // called.
    if (const auto &factory = ReportingViews::current().currencyToggle) {
        // The callback is moved into the factory call, so it must not be used here afterwards.
        toggle_ = factory(display.currency, std::move(onChanged));
        toggle_->setObjectName(QStringLiteral("reportingCurrencyToggle"));
        row->addWidget(toggle_, 0, Qt::AlignVCenter);
    }
}

} // namespace features::reporting
