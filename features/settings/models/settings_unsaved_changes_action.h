#pragma once

#include "features/features_namespace.h"

namespace features::settings {

// What the user chose on leaving a page with unsaved changes.
enum class SettingsUnsavedChangesAction { discard, save };

} // namespace features::settings
