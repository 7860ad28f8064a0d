#pragma once

#include "core/models/price_currency.h"
#include "features/features_namespace.h"

#include "common/selection/app_sliding_segmented_control.h"

#include <functional>

namespace features::parameters {

// The TL / USD / EUR switch of a price. It keeps no choice of its own: the caller passes the
// chosen currency back in with setCurrency.
class PriceCurrencyToggle : public AppSlidingSegmentedControl {
    Q_OBJECT

public:
    static constexpr int kSegmentWidth = 56;

    PriceCurrencyToggle(PriceCurrency selected, std::function<void(PriceCurrency)> onChanged,
                        QWidget *parent = nullptr);

    void setCurrency(PriceCurrency currency);
};

} // namespace features::parameters
