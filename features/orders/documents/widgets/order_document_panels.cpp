/*
 * Builds two composite widgets out of the factories found in OrderDocumentViews::current(). The
 * toolbar lines up an optional rate badge and the currency toggle, and turns the toggle's enum
 * value back into a code before calling onChanged. The panel stacks a caption over the tank
 * drawing inside a card. Both look the factories up once, in their constructors, so the factories
 * have to be installed before either widget is created.
 */
#include "features/orders/documents/widgets/order_document_panels.h"
#include "features/features_namespace.h"

#include "common/dashboard/dashboard_list_card.h"
#include "common/widgets/exchange_rate_badge.h"
#include "core/models/price_currency.h"
#include "features/orders/documents/widgets/order_document_views.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

namespace features::orders {

namespace {

QString codeOf(PriceCurrency currency)
{
    switch (currency) {
    case PriceCurrency::usd:
        return QStringLiteral("USD");
    case PriceCurrency::eur:
        return QStringLiteral("EUR");
    // Leaves the switch for the shared return, so a value outside the three enumerators also gives
    // "TL".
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
    // The stretch takes the spare width and pushes the badge and the toggle to the end of the row.
    row->addStretch(1);
    const bool usd = selectedCode == QLatin1String("USD");
    // The badge explains a converted amount, so "TL" or an unknown code gets none and the toggle
    // stands alone.
    if (usd || selectedCode == QLatin1String("EUR")) {
        auto *badge = new ExchangeRateBadge(selectedCode, usd ? rates.usdRate : rates.eurRate, languageCode);
        badge->setObjectName(QStringLiteral("orderAccountingExchangeRateBadge"));
        badge->setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Fixed);
        row->addWidget(badge, 0, Qt::AlignVCenter);
        row->addSpacing(8);
    }
    // With no factory installed the row ends here: a badge already added stays, and onChanged is
    // dropped uncalled.
    const auto &makeToggle = OrderDocumentViews::current().currencyToggle;
    if (!makeToggle)
        return;
    // A choice is passed on and changes nothing in this widget: the badge keeps the code and rate
    // given at construction, so showing another currency takes a new toolbar.
    QWidget *toggle = makeToggle(priceCurrencyFromDisplayCode(selectedCode),
                                 [onChanged = std::move(onChanged)](PriceCurrency currency) {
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
    const OrderDocumentViews &views = OrderDocumentViews::current();
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(6);
    if (views.sectionTitle)
        column->addWidget(views.sectionTitle(QStringLiteral("isometric_view_label")));
    // An empty widget stands in when the factory is unset, so the naming and fixed height below
    // still have a target and the card keeps its size.
    drawing_ = views.tankDrawing ? views.tankDrawing(bExtent, aExtent, hExtent) : new QWidget;
    drawing_->setObjectName(QStringLiteral("orderWorkOrderTankDrawing"));
    drawing_->setFixedHeight(kDrawingHeight);
    column->addWidget(new DashboardListCard(drawing_, {}, QMargins(), std::nullopt, false));
}

} // namespace features::orders
