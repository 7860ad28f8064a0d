#pragma once

#include "core/models/bom_unit_price_parameters.h"
#include "core/models/organization_settings_save_result.h"
#include "features/features_namespace.h"

#include <QCoroTask>

namespace features::parameters {

// Writes the unit prices through the settings store. When the tenant's document does not take
// them (refused, or the back end out of reach) or the write throws, the prices stored before are
// written back, so that this computer does not go on pricing with values the firm never got.
class PriceParametersWrite {
public:
    static QCoro::Task<OrganizationSettingsSaveResult> writeOrRestore(BomUnitPriceParameters prices);
};

} // namespace features::parameters
