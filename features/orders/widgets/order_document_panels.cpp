/*
 * Builds two order document widgets wholly in their constructors: a currency toolbar and a titled
 * tank drawing. The toolbar reads the selected code once, which decides both the toggle's starting
 * position and whether a rate badge stands before it. A press on the toggle leaves as a code
 * string through the caller's callback; that callback path does not touch the badge.
 */
#include "features/orders/widgets/order_document_panels.h"
#include "features/features_namespace.h"

#include "common/dashboard/dashboard_list_card.h"
#include "common/widgets/exchange_rate_badge.h"
#include "core/models/price_currency.h"
#include "features/calculator/widgets/tank3d_visualizer.h"
#include "features/offers/widgets/offer_detail_section_title.h"
#include "features/parameters/widgets/price_currency_toggle.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

namespace features::orders {

namespace {

// TL leaves the switch by break, so it shares the final return with a value outside the
// enumerators. Having no default label lets the compiler warn when a new currency is not handled
// here.
QString codeOf(PriceCurrency currency)
{
    switch (currency) {
    case PriceCurrency::usd:
        return QStringLiteral("USD");
    case PriceCurrency::eur:
        return QStringLiteral("EUR");
    case PriceCurrency::tl:
        break;
    }
    return QStringLiteral("TL");
}

} // namespace

OrderAccountingCurrencyToolbar::OrderAccountingCurrencyToolbar(const QString &languageCode, const QString &selectedCode,
                                                               const AccountingOfferExchangeRates &rates,
                                                               std::function<void(const QString &)> onChanged,
                                                               QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("orderAccountingCurrencyToolbar"));
    setFixedHeight(kHeight);
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    // The stretch takes the spare width, which pushes the badge and the toggle to the trailing
    // edge.
    row->addStretch(1);
    const bool usd = selectedCode == QLatin1String("USD");
    // Only USD and EUR have a rate to show: "EUR" leaves usd false and so picks eurRate, while
    // "TL" or an unknown code gets neither badge nor gap.
    if (usd || selectedCode == QLatin1String("EUR")) {
        auto *badge = new ExchangeRateBadge(selectedCode, usd ? rates.usdRate : rates.eurRate, languageCode);
        badge->setObjectName(QStringLiteral("orderAccountingExchangeRateBadge"));
        badge->setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Fixed);
        row->addWidget(badge, 0, Qt::AlignVCenter);
        row->addSpacing(8);
    }
    auto *toggle = new parameters::PriceCurrencyToggle(
        priceCurrencyFromDisplayCode(selectedCode),
        [onChanged = std::move(onChanged)](PriceCurrency currency) {
            // Calling an empty std::function throws std::bad_function_call, so a toolbar made
            // without a callback ignores the press.
            if (onChanged)
                onChanged(codeOf(currency));
        });
    toggle->setObjectName(QStringLiteral("orderAccountingCurrencyToggle"));
    row->addWidget(toggle, 0, Qt::AlignVCenter);
}

OrderWorkOrderIsometricPanel::OrderWorkOrderIsometricPanel(double bExtent, double aExtent, double hExtent,
                                                           QWidget *parent)
    : QWidget(parent)
    , extents_{bExtent, aExtent, hExtent}
{
    setObjectName(QStringLiteral("orderWorkOrderIsometricPanel"));
    drawing_ = new calculator::Tank3DVisualizer(bExtent, aExtent, hExtent);
    drawing_->setObjectName(QStringLiteral("orderWorkOrderTankDrawing"));
    drawing_->setFixedHeight(kDrawingHeight);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(6);
    auto *title = new offers::OfferDetailSectionTitle(QStringLiteral("isometric_view_label"));
    title->setContentsMargins(4, 0, 4, 0);
    column->addWidget(title);
    column->addWidget(new DashboardListCard(drawing_, {}, QMargins(), std::nullopt, false));
}

} // namespace features::orders
