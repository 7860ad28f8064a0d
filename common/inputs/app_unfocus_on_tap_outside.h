#pragma once
#include "common/common_namespace.h"


namespace common {

// Removes the keyboard focus from whatever text input holds it.
void appUnfocusOnTapOutside();

// Installs, once per process, the watcher that calls appUnfocusOnTapOutside when a press lands
// outside the focused text input, so a click on the page background drops the caret the way it
// does in every other desktop form.
void appInstallUnfocusOnTapOutside();

} // namespace common
