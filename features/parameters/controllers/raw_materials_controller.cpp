#include "features/features_namespace.h"
#include "features/parameters/controllers/raw_materials_controller.h"

#include "core/models/bom_unit_price_parameters.h"
#include "core/stores/app_settings.h"
#include "features/parameters/utils/price_parameter_key_groups.h"
#include "features/parameters/utils/price_parameters_write.h"

#include <algorithm>

namespace features::parameters {

RawMaterialsController::RawMaterialsController(QObject *parent)
    : QObject(parent)
{
}

void RawMaterialsController::initialize()
{
    tempParams_.clear();
    validity_.clear();
    for (const BomPriceParameter &parameter : AppSettings::instance().priceParams().toList()) {
        tempParams_.append(parameter.withThicknessPricesMigrated());
        if (PriceParameterKeyGroups::isRawMaterialKey(parameter.key()))
            validity_.insert(parameter.key(), true);
    }
    Q_EMIT changed();
}

QList<BomPriceParameter> RawMaterialsController::parameters() const
{
    QList<BomPriceParameter> result;
    for (const BomPriceParameter &parameter : tempParams_) {
        if (PriceParameterKeyGroups::isRawMaterialKey(parameter.key()))
            result.append(parameter);
    }
    return result;
}

bool RawMaterialsController::hasChanges() const
{
    const BomUnitPriceParameters stored = AppSettings::instance().priceParams();
    for (const BomPriceParameter &working : tempParams_) {
        if (!PriceParameterKeyGroups::isRawMaterialKey(working.key()))
            continue;
        const BomPriceParameter &original = stored.parameter(working.key());
        if (working.value() != original.value() || working.currency() != original.currency())
            return true;
    }
    return false;
}

bool RawMaterialsController::isValid() const
{
    return std::none_of(validity_.cbegin(), validity_.cend(), [](bool valid) { return !valid; });
}

void RawMaterialsController::updateParameter(const QString &key, double value, PriceCurrency currency, bool isValid)
{
    if (!PriceParameterKeyGroups::isRawMaterialKey(key))
        return;
    const auto it = std::find_if(tempParams_.begin(), tempParams_.end(),
                                 [&key](const BomPriceParameter &parameter) { return parameter.key() == key; });
    if (it == tempParams_.end())
        return;
    validity_.insert(key, isValid);
    *it = it->copyWith(value, currency);
    Q_EMIT changed();
}

QCoro::Task<OrganizationSettingsSaveResult> RawMaterialsController::save()
{
    AppSettings &settings = AppSettings::instance();
    QList<BomPriceParameter> merged = settings.priceParams().toList();
    for (BomPriceParameter &stored : merged) {
        if (!PriceParameterKeyGroups::isRawMaterialKey(stored.key()))
            continue;
        const auto working = std::find_if(tempParams_.cbegin(), tempParams_.cend(), [&stored](const BomPriceParameter &p) {
            return p.key() == stored.key();
        });
        if (working != tempParams_.cend())
            stored = *working;
    }
    co_return co_await PriceParametersWrite::writeOrRestore(BomUnitPriceParameters::fromList(merged));
}

} // namespace features::parameters
