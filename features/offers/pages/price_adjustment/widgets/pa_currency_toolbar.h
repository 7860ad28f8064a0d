#pragma once

#include "features/features_namespace.h"

#include <QWidget>

namespace common {
class AppSlidingSegmentedControl;
class ExchangeRateBadge;
}

namespace features::offers {

class PriceAdjustmentState;

// The price card's toolbar: the rate chip while the display currency is USD or EUR, then the
// TL / USD / EUR selector. A new currency is stored in the settings and clears the typed
// adjustments (the state's rule); the current one changes nothing.
class PaCurrencyToolbar : public QWidget {
    Q_OBJECT

public:
    explicit PaCurrencyToolbar(PriceAdjustmentState *state, QWidget *parent = nullptr);

    ExchangeRateBadge *badge() const { return badge_; }
    AppSlidingSegmentedControl *selector() const { return selector_; }
    // Chooses `code` as the user would.
    void choose(const QString &code);

private:
    void refresh();

    PriceAdjustmentState *state_;
    ExchangeRateBadge *badge_;
    AppSlidingSegmentedControl *selector_;
};

} // namespace features::offers
