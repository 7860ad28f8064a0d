/*
 * Tries the new prices and puts the old ones back when the attempt throws or reports failure; the
 * caller gets the first attempt's outcome either way.
 */
#include "features/features_namespace.h"
#include "features/parameters/utils/price_parameters_write.h"

#include "core/stores/app_settings.h"
#include "core/utils/caught.h"

namespace features::parameters {

QCoro::Task<OrganizationSettingsSaveResult> PriceParametersWrite::writeOrRestore(BomUnitPriceParameters prices)
{
    AppSettings &settings = AppSettings::instance();
    // Copied before the write, because afterwards the store may already hold the new prices.
    BomUnitPriceParameters previous = settings.priceParams();
    Caught<OrganizationSettingsSaveResult> outcome = co_await caught(settings.setPriceParams(std::move(prices)));
    if (!outcome.error && !outcome.value->failed())
        co_return *outcome.value;
    // What the restoring write itself reports changes nothing: the save failed.
    co_await caught(settings.setPriceParams(std::move(previous)));
    if (outcome.error)
        std::rethrow_exception(outcome.error);
    co_return *outcome.value;
}

} // namespace features::parameters
