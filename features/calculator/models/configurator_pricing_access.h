#pragma once

#include "features/features_namespace.h"

#include <QObject>

namespace features::calculator {

// Whether the signed-in user may see the configurator's prices. In the tab everybody who reaches
// the configurator may; while an order's tank is being revised only users with commercial
// access may. The orders feature supplies the rule for revisions; it tells when its answer may
// have changed (another user signed in).
class ConfiguratorPricingAccess : public QObject {
    Q_OBJECT

public:
    using QObject::QObject;

    virtual bool canViewConfiguratorPricing(bool isRevisionMode) const = 0;

Q_SIGNALS:
    void changed();
};

} // namespace features::calculator
