/*
 * The property is a function-local static, built on the first call and returned by reference.
 */
#include "features/calculator/controllers/tank_configurator_revision_submitting.h"
#include "features/features_namespace.h"

namespace features::calculator {

QProperty<bool> &tankConfiguratorRevisionSubmitting()
{
    static QProperty<bool> submitting(false);
    return submitting;
}

} // namespace features::calculator
