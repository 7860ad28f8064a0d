/*
 * Builds the Failed outcome, the only one that carries a code and a message; they stay empty
 * otherwise.
 */
#include "core/models/organization_settings_save_result.h"

namespace core {

OrganizationSettingsSaveResult OrganizationSettingsSaveResult::failure(QString code, QString message)
{
    OrganizationSettingsSaveResult result(Remote::Failed);
    result.errorCode_ = std::move(code);
    result.errorMessage_ = std::move(message);
    return result;
}

} // namespace core
