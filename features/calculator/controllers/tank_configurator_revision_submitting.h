#pragma once

#include "features/features_namespace.h"

#include <QProperty>

namespace features::calculator {

// True while the configurator page submits a revision request for an order; the action panel
// shows progress and offers no action meanwhile. Process-wide, false at start.
QProperty<bool> &tankConfiguratorRevisionSubmitting();

} // namespace features::calculator
