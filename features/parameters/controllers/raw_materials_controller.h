#pragma once

#include "features/features_namespace.h"
#include "features/parameters/controllers/price_list_edit_controller.h"

namespace features::parameters {

// The working copy behind the raw materials page: every unit price except the services and the
// two steel sheet prices, which have pages of their own. Service and steel keys, and keys that
// are not prices, are ignored; saving keeps the service and steel prices as they are stored then.
class RawMaterialsController : public PriceListEditController {
    Q_OBJECT

public:
    explicit RawMaterialsController(QObject *parent = nullptr);

protected:
    // The raw-material prices in list order, their thickness prices migrated.
    QList<BomPriceParameter> group(const QList<BomPriceParameter> &stored) const override;
    BomPriceParameter edited(const BomPriceParameter &price, double value, PriceCurrency currency) const override;
};

} // namespace features::parameters
