#pragma once

#include "features/features_namespace.h"
#include "features/orders/documents/accounting_offer_exchange_rates.h"

#include <QString>
#include <QWidget>

#include <array>
#include <functional>

namespace features::orders {

// The display-currency row of the accounting screen: the rate behind foreign amounts, then the
// TL / USD / EUR switch. It reports a choice as "TL", "USD" or "EUR"; the screen decides.
class OrderAccountingCurrencyToolbar : public QWidget {
    Q_OBJECT

public:
    static constexpr int kHeight = 44;

    OrderAccountingCurrencyToolbar(const QString &languageCode, const QString &selectedCode,
                                   const AccountingOfferExchangeRates &rates,
                                   std::function<void(const QString &)> onChanged, QWidget *parent = nullptr);
};

// The work order's tank drawing under its caption: extents in modules, a half module 0.5.
class OrderWorkOrderIsometricPanel : public QWidget {
    Q_OBJECT

public:
    static constexpr int kDrawingHeight = 260;
    static constexpr double kMargin = 0.05;

    OrderWorkOrderIsometricPanel(double bExtent, double aExtent, double hExtent, QWidget *parent = nullptr);

    std::array<double, 3> extents() const { return extents_; }
    QWidget *drawing() const { return drawing_; }

private:
    std::array<double, 3> extents_;
    QWidget *drawing_ = nullptr;
};

} // namespace features::orders
