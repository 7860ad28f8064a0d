#pragma once

#include <QProperty>

// True while the configurator page submits a revision request for an order; the action panel
// shows progress and offers no action meanwhile. Process-wide, false at start.
QProperty<bool> &tankConfiguratorRevisionSubmitting();
