#pragma once

#include "features/features_namespace.h"
#include "features/settings/models/settings_unsaved_changes_action.h"

#include <QCoroTask>

#include <optional>

class QWidget;

namespace features::settings {

// Asks whether to save, leave without saving or stay; none when the sheet is cancelled or
// dismissed.
QCoro::Task<std::optional<SettingsUnsavedChangesAction>> showSettingsUnsavedChangesSheet(QWidget *context);

} // namespace features::settings
