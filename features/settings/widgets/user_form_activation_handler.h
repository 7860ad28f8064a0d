#pragma once

#include "features/auth/domain/app_user.h"
#include "features/features_namespace.h"

#include <QCoroTask>
#include <QFuture>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <optional>


namespace features::settings {

class UserActivationService;

// The steps around the user form's activation switch: who may use it, the shown value when the
// form opens, and a change with its confirmation and messages.
class UserFormActivationHandler {
public:
    // Asks to confirm the change; true only when confirmed. Tests replace it.
    using Confirm = std::function<QFuture<bool>(QWidget *context, bool activating)>;

    static bool canChangeActivation(const std::optional<auth::AppUser> &actor,
                                    const std::optional<auth::AppUser> &target);
    // The target's flag in the global user records; true in the local-only mode or without an
    // answer for the target.
    static QCoro::Task<bool> loadIsActive(auth::AppUser target);
    // The new value once stored; none when nothing changed (same value, cancelled, refused with
    // an alert snack bar, or the context gone). Other failures reach the caller.
    static QCoro::Task<std::optional<bool>> setActivation(UserActivationService &service, QPointer<QWidget> context,
                                                          bool currentValue, auth::AppUser actor, bool newValue,
                                                          auth::AppUser target);

    // Tests: replaces the confirmation sheet; an empty function puts it back.
    static void setConfirmForTesting(Confirm confirm);
};

} // namespace features::settings
