#include "features/calculator/controllers/tank_configurator_revision_submitting.h"

QProperty<bool> &tankConfiguratorRevisionSubmitting()
{
    static QProperty<bool> submitting(false);
    return submitting;
}
