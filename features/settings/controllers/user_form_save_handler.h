#pragma once

#include "features/auth/domain/app_user.h"
#include "features/features_namespace.h"
#include "features/settings/controllers/user_form_controller.h"

#include <QCoroTask>
#include <QString>

#include <optional>

namespace features::settings {

// The outcome of a save the page shows: saved ("user_saved", then the page closes), or refused
// with the alert's translation key. Failures that are neither propagate to the page, which hands
// them to the global error handler; the form keeps its input either way.
struct UserFormSaveOutcome {
    bool saved = false;
    std::optional<auth::AppUser> user;
    QString messageKey;
};

// The save action of the user form once the page has validated it and drawn its busy state.
class UserFormSaveHandler {
public:
    // `currentPhotoBase64` is the photo the form shows before any pending change.
    static QCoro::Task<UserFormSaveOutcome> save(UserFormController &controller, UserFormInput input,
                                                 std::optional<QString> currentPhotoBase64);
};

// The message of a failed account creation, by the back end's error code.
class UserFormProvisioningErrorMapper {
public:
    static QString map(const QString &code);
};

} // namespace features::settings
