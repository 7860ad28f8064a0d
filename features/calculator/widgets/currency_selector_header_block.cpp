/*
 * Lays out a title beside a currency selector and a rate badge, and keeps the badge in step with
 * the configurator. A display change runs refresh(), which reads the currency from the shared
 * controller, looks up its rate and updates or hides the badge.
 */
#include "features/calculator/widgets/currency_selector_header_block.h"

#include "common/widgets/exchange_rate_badge.h"
#include "features/calculator/controllers/tank_configurator_controller.h"
#include "features/calculator/utils/configurator_display_follow.h"
#include "features/calculator/widgets/currency_selector.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

namespace features::calculator {

std::optional<double> configuratorDisplayRate(const QString &currencyCode)
{
    if (currencyCode == QLatin1String("USD"))
        return tankConfigController().displayUsdRate();
    if (currencyCode == QLatin1String("EUR"))
        return tankConfigController().displayEurRate();
    // Any other code, TL included, has no rate; refresh() takes the empty result as the order to
    // hide the badge.
    return std::nullopt;
}

CurrencySelectorHeaderBlock::CurrencySelectorHeaderBlock(QWidget *title, QWidget *parent)
    : QWidget(parent)
    , badge_(new ExchangeRateBadge(QStringLiteral("USD"), 0, configuratorLanguageCode()))
    , selector_(new CurrencySelector)
{
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(8);
    // Stretch 1 gives the title the spare width; adding it to the layout also makes it this
    // block's child.
    row->addWidget(title, 1, Qt::AlignTop);
    auto *end = new QVBoxLayout;
    end->setContentsMargins(0, 0, 0, 0);
    end->setSpacing(8);
    end->addWidget(badge_, 0, Qt::AlignRight);
    end->addWidget(selector_, 0, Qt::AlignRight);
    row->addLayout(end);
    row->setAlignment(end, Qt::AlignTop);
    followConfiguratorDisplay(this, [this] { refresh(); });
}

void CurrencySelectorHeaderBlock::refresh()
{
    const QString currency = tankConfigController().displayCurrency();
    const std::optional<double> rate = configuratorDisplayRate(currency);
    if (rate)
        badge_->setRate(currency, *rate, configuratorLanguageCode());
    // A hidden badge takes no room in the layout, so the selector moves up.
    badge_->setVisible(rate.has_value());
}

} // namespace features::calculator
