#pragma once

#include "common/widgets/settings_page_gate.h"
#include "features/features_namespace.h"

namespace features::settings {

// The offer settings and parameters pages know the shared gate by this name.
using OfferSettingsPageGate = common::SettingsPageGate;

} // namespace features::settings
