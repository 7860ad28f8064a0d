#pragma once

#include "features/features_namespace.h"
#include "features/parameters/controllers/price_list_edit_controller.h"

namespace features::parameters {

// The working copy behind the services page: the six service prices. Keys other than the
// service keys are ignored.
class ServicesController : public PriceListEditController {
    Q_OBJECT

public:
    explicit ServicesController(QObject *parent = nullptr);

protected:
    // The stored service prices in service order.
    QList<BomPriceParameter> group(const QList<BomPriceParameter> &stored) const override;
    BomPriceParameter edited(const BomPriceParameter &price, double value, PriceCurrency currency) const override;
};

} // namespace features::parameters
