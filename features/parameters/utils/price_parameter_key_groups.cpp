/*
 * Sorts price keys by one fixed list: a service key is in it, a raw material key is neither in it
 * nor a steel sheet key.
 */
#include "features/features_namespace.h"
#include "features/parameters/utils/price_parameter_key_groups.h"

#include "core/models/bom_price_parameter.h"

namespace features::parameters {

const QStringList &PriceParameterKeyGroups::serviceKeys()
{
    static const QStringList keys{QStringLiteral("labor"),     QStringLiteral("electricity"),
                                  QStringLiteral("transport"), QStringLiteral("transport_base"),
                                  QStringLiteral("montage"),   QStringLiteral("montage_bonus")};
    return keys;
}

bool PriceParameterKeyGroups::isServiceKey(const QString &key)
{
    return serviceKeys().contains(key);
}

bool PriceParameterKeyGroups::isRawMaterialKey(const QString &key)
{
    // An unknown key also counts as raw material, since this test only excludes.
    return !isServiceKey(key) && !isSteelSheetPriceParameterKey(key);
}

} // namespace features::parameters
