#pragma once

#include "features/features_namespace.h"

#include <QString>
#include <QStringList>

namespace features::parameters {

// Which page edits which of the 23 unit prices: the services page the six service prices, the
// thickness rules page the two steel sheet prices (per thickness), the raw materials page the rest.
class PriceParameterKeyGroups {
public:
    // "labor", "electricity", "transport", "transport_base", "montage", "montage_bonus".
    static const QStringList &serviceKeys();
    static bool isServiceKey(const QString &key);
    // Neither a service key nor a steel sheet key.
    static bool isRawMaterialKey(const QString &key);
};

} // namespace features::parameters
