/*
 * Picks the raw-material prices out of the stored list for the shared price editing base. They
 * pass through the thickness price migration on the way in, so the working copy holds the migrated
 * form, and that is the form a save merges back.
 */
#include "features/features_namespace.h"
#include "features/parameters/controllers/raw_materials_controller.h"

#include "features/parameters/utils/price_parameter_key_groups.h"

namespace features::parameters {

RawMaterialsController::RawMaterialsController(QObject *parent)
    : PriceListEditController(parent)
{
}

QList<BomPriceParameter> RawMaterialsController::group(const QList<BomPriceParameter> &stored) const
{
    QList<BomPriceParameter> result;
    for (const BomPriceParameter &parameter : stored) {
        if (PriceParameterKeyGroups::isRawMaterialKey(parameter.key()))
            result.append(parameter.withThicknessPricesMigrated());
    }
    return result;
}

BomPriceParameter RawMaterialsController::edited(const BomPriceParameter &price, double value,
                                                 PriceCurrency currency) const
{
    return price.copyWith(value, currency);
}

} // namespace features::parameters
