/*
 * Supplies the shared price editing base with the service prices, ordered by the service key list
 * and not by the stored list.
 */
#include "features/features_namespace.h"
#include "features/parameters/controllers/services_controller.h"

#include "features/parameters/utils/price_parameter_key_groups.h"

#include <algorithm>

namespace features::parameters {

ServicesController::ServicesController(QObject *parent)
    : PriceListEditController(parent)
{
}

QList<BomPriceParameter> ServicesController::group(const QList<BomPriceParameter> &stored) const
{
    QList<BomPriceParameter> result;
    for (const QString &key : PriceParameterKeyGroups::serviceKeys()) {
        const auto it = std::find_if(stored.cbegin(), stored.cend(),
                                     [&key](const BomPriceParameter &parameter) { return parameter.key() == key; });
        // A service key without a stored price gets no entry, so the result can be shorter than
        // the key list.
        if (it != stored.cend())
            result.append(*it);
    }
    return result;
}

BomPriceParameter ServicesController::edited(const BomPriceParameter &price, double value, PriceCurrency currency) const
{
    // Built anew from these four parts; nothing else is carried over from the old price.
    return BomPriceParameter(price.key(), price.name(), value, currency);
}

} // namespace features::parameters
