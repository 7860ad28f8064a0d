#pragma once

#include "features/auth/domain/app_user.h"
#include "features/features_namespace.h"

#include <QCoroTask>

namespace features::notifications {

// Whether the settings home asks the user to allow notifications. Only a build with push asks,
// so here it never does.
class NotificationPermissionPromptController {
public:
    static NotificationPermissionPromptController &instance();

    QCoro::Task<bool> shouldShowSettingsBanner(auth::AppUser user) const;
    QCoro::Task<bool> shouldOpenSystemSettingsForEnableAction() const;
    QCoro::Task<void> enable() const;

private:
    NotificationPermissionPromptController() = default;
};

} // namespace features::notifications
