#include "features/features_namespace.h"
#include "features/parameters/controllers/services_controller.h"

#include "core/models/bom_unit_price_parameters.h"
#include "core/stores/app_settings.h"
#include "features/parameters/utils/price_parameter_key_groups.h"
#include "features/parameters/utils/price_parameters_write.h"

#include <algorithm>

namespace features::parameters {

ServicesController::ServicesController(QObject *parent)
    : QObject(parent)
{
}

void ServicesController::initialize()
{
    tempParams_.clear();
    validity_.clear();
    const QList<BomPriceParameter> stored = AppSettings::instance().priceParams().toList();
    for (const QString &key : PriceParameterKeyGroups::serviceKeys()) {
        const auto it = std::find_if(stored.cbegin(), stored.cend(),
                                     [&key](const BomPriceParameter &parameter) { return parameter.key() == key; });
        if (it == stored.cend())
            continue;
        tempParams_.append(*it);
        validity_.insert(key, true);
    }
    Q_EMIT changed();
}

bool ServicesController::hasChanges() const
{
    const BomUnitPriceParameters stored = AppSettings::instance().priceParams();
    return std::any_of(tempParams_.cbegin(), tempParams_.cend(), [&stored](const BomPriceParameter &working) {
        const BomPriceParameter &original = stored.parameter(working.key());
        return working.value() != original.value() || working.currency() != original.currency();
    });
}

bool ServicesController::isValid() const
{
    return std::none_of(validity_.cbegin(), validity_.cend(), [](bool valid) { return !valid; });
}

void ServicesController::updateParameter(const QString &key, double value, PriceCurrency currency, bool isValid)
{
    const auto it = std::find_if(tempParams_.begin(), tempParams_.end(),
                                 [&key](const BomPriceParameter &parameter) { return parameter.key() == key; });
    if (it == tempParams_.end())
        return;
    validity_.insert(key, isValid);
    *it = BomPriceParameter(key, it->name(), value, currency);
    Q_EMIT changed();
}

QCoro::Task<OrganizationSettingsSaveResult> ServicesController::save()
{
    AppSettings &settings = AppSettings::instance();
    QList<BomPriceParameter> merged = settings.priceParams().toList();
    for (BomPriceParameter &stored : merged) {
        const auto working = std::find_if(tempParams_.cbegin(), tempParams_.cend(), [&stored](const BomPriceParameter &p) {
            return p.key() == stored.key();
        });
        if (working != tempParams_.cend())
            stored = *working;
    }
    co_return co_await PriceParametersWrite::writeOrRestore(BomUnitPriceParameters::fromList(merged));
}

} // namespace features::parameters
