#pragma once

#include "core/models/price_currency.h"
#include "features/features_namespace.h"

#include <functional>

class QWidget;

namespace features::reporting {

// Pieces of other features' screens the reporting tab is made of: the price currency switch. App
// wiring installs them; while one is unset its place stays empty.
struct ReportingViews {
    std::function<QWidget *(PriceCurrency selected, std::function<void(PriceCurrency)> onChanged)> currencyToggle;

    static void install(ReportingViews views);
    static const ReportingViews &current();
};

} // namespace features::reporting
