#include "features/features_namespace.h"
#include "features/parameters/utils/parameters_save_feedback.h"

namespace features::parameters {

std::optional<QString> ParametersSaveFeedback::failureMessageKey(const OrganizationSettingsSaveResult &result)
{
    if (!result.failed())
        return std::nullopt;
    if (result.errorCode() == QLatin1String("permission-denied"))
        return QStringLiteral("parameters_not_saved_manager_only");
    if (result.errorCode() == QLatin1String("unavailable") || result.errorCode() == QLatin1String("deadline-exceeded"))
        return QStringLiteral("connectivity_write_not_saved");
    return QStringLiteral("parameters_not_saved");
}

} // namespace features::parameters
