/*
 * Picks the alert text for a failed save by its error code: a refusal, a back end out of reach, or
 * the general text for other codes.
 */
#include "features/features_namespace.h"
#include "features/parameters/utils/parameters_save_feedback.h"

#include "core/localization/label_translation.h"
#include "core/services/backend_outage.h"

namespace features::parameters {

std::optional<QString> ParametersSaveFeedback::failureMessage(const OrganizationSettingsSaveResult &result)
{
    if (!result.failed())
        return std::nullopt;
    if (result.errorCode() == QLatin1String("permission-denied"))
        return LabelTranslation::translate(QStringLiteral("parameters_not_saved_manager_only"));
    // Both codes go to the outage text, which also gets the result's own message.
    if (result.errorCode() == QLatin1String("unavailable") || result.errorCode() == QLatin1String("deadline-exceeded"))
        return BackendOutage::outageText(result.errorCode(), result.errorMessage());
    return LabelTranslation::translate(QStringLiteral("parameters_not_saved"));
}

} // namespace features::parameters
