#pragma once

#include "core/models/organization_settings_save_result.h"
#include "features/features_namespace.h"

#include <QString>

#include <optional>

namespace features::parameters {

// What to tell the user about a write of the pricing parameters: no message when the firm's
// document got it (or there is no shared document: the local-only mode), otherwise the alert's
// text, saying it was not saved and why.
class ParametersSaveFeedback {
public:
    static std::optional<QString> failureMessage(const OrganizationSettingsSaveResult &result);
};

} // namespace features::parameters
