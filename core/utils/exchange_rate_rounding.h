#pragma once

namespace core {

// Exchange rates are kept with two decimals wherever they come from (the organisation settings,
// the local cache, the parameter screen, the rate refresher).
class ExchangeRateRounding {
public:
    // The value written with two decimals (FixedPointText) and read back.
    static double round(double value);
};

} // namespace core
