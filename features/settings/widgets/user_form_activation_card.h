#pragma once

#include "features/auth/domain/app_user.h"
#include "features/features_namespace.h"

#include <QWidget>

#include <memory>
#include <optional>

namespace features::settings {

class UserActivationService;

// The user form's activation card: one switch showing whether the target may sign in. It loads
// the stored flag when shown and changes it through the activation handler; the switch is off
// limits while a change runs. Place it only when `UserFormActivationHandler::canChangeActivation`
// holds for the signed-in user and the target.
class UserFormActivationCard : public QWidget {
    Q_OBJECT

public:
    // Without a service one of its own.
    UserFormActivationCard(auth::AppUser target, std::shared_ptr<UserActivationService> service = {},
                           QWidget *parent = nullptr);
    ~UserFormActivationCard() override;

    // Reads the stored flag; the switch shows true until the answer arrives.
    void load();
    bool isActive() const { return isActive_; }
    bool isUpdating() const { return updating_; }

    // What the switch does when flipped by the user; public so tests can drive it.
    void requestChange(bool newValue);

signals:
    void activeChanged(bool isActive);
    void updatingChanged(bool updating);

private:
    void applyState();

    auth::AppUser target_;
    std::shared_ptr<UserActivationService> service_;
    bool isActive_ = true;
    bool updating_ = false;
    struct Parts;
    std::unique_ptr<Parts> parts_;
};

} // namespace features::settings
