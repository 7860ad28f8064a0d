#pragma once

#include "features/features_namespace.h"

#include <QString>
#include <QWidget>

#include <optional>

namespace common { class ExchangeRateBadge; }

namespace features::calculator {

class CurrencySelector;

// The head of the selling-price card: the title, and at the right the display-currency
// selector with the rate badge above it while the currency is USD or EUR.
class CurrencySelectorHeaderBlock : public QWidget {
    Q_OBJECT

public:
    explicit CurrencySelectorHeaderBlock(QWidget *title, QWidget *parent = nullptr);

    ExchangeRateBadge *badge() const { return badge_; }
    CurrencySelector *selector() const { return selector_; }

private:
    void refresh();

    ExchangeRateBadge *badge_;
    CurrencySelector *selector_;
};

// The rate of `currencyCode` the configurator shows prices at, when it is USD or EUR.
std::optional<double> configuratorDisplayRate(const QString &currencyCode);

} // namespace features::calculator
