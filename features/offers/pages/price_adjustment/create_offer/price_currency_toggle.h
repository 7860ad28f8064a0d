#pragma once

#include "core/models/price_currency.h"
#include "features/features_namespace.h"

#include <QWidget>

#include <functional>

namespace common { class AppSlidingSegmentedControl; }

namespace features::offers {

// TL, USD or EUR as one segmented control. Controlled: it shows the currency it is given and
// reports a choice; the caller decides what the choice changes.
class PriceCurrencyToggle : public QWidget {
    Q_OBJECT

public:
    static constexpr int kDefaultHeight = 44;

    PriceCurrencyToggle(PriceCurrency selected, std::function<void(PriceCurrency)> onChanged,
                        int height = kDefaultHeight, QWidget *parent = nullptr);

    PriceCurrency selected() const { return selected_; }
    void setSelected(PriceCurrency currency);
    AppSlidingSegmentedControl *control() const { return control_; }

    // The segments in the order they are shown, with their labels (the codes, the same in every
    // language).
    static QList<PriceCurrency> order();
    static QString label(PriceCurrency currency);

private:
    PriceCurrency selected_;
    AppSlidingSegmentedControl *control_;
};

} // namespace features::offers
