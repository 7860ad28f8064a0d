#pragma once

#include "features/features_namespace.h"
#include "features/reporting/models/reporting_display_settings.h"

#include <QWidget>

#include <functional>

namespace common { class ExchangeRateBadge; }

namespace features::reporting {

// The display currency of the money cards, with the rate behind it when it is not lira.
class ReportingCurrencyToolbar : public QWidget {
    Q_OBJECT

public:
    static constexpr int kHeight = 44;

    ReportingCurrencyToolbar(const ReportingDisplaySettings &display, std::function<void(PriceCurrency)> onChanged,
                             QWidget *parent = nullptr);

    // None for lira and for a currency without a usable rate.
    ExchangeRateBadge *badge() const { return badge_; }
    QWidget *toggle() const { return toggle_; }

private:
    ExchangeRateBadge *badge_ = nullptr;
    QWidget *toggle_ = nullptr;
};

} // namespace features::reporting
