#pragma once
#include "features/features_namespace.h"


namespace features::shell {

namespace app_shell_constants {

// Maximum content widths of the tab pages.
inline constexpr double kSettingsMaxWidth = 720;
inline constexpr double kConfiguratorMaxWidth = 1280;
inline constexpr double kListMaxWidth = 1000;

// The chrome's top threshold: the top system inset (none on desktops) plus the header's 56.
inline constexpr double kChromeTopThreshold = 56;

} // namespace app_shell_constants

} // namespace features::shell
