#pragma once

#include "common/widgets/settings_form.h"
#include "features/auth/domain/app_user.h"
#include "features/features_namespace.h"
#include "features/settings/controllers/user_form_controller.h"

#include <QByteArray>
#include <QCoroTask>

#include <memory>
#include <optional>

namespace common {
class AppLabeledTextField;
} // namespace common

namespace features::settings {

class SettingsUnsavedChangesGuard;
class UserFormActivationCard;
class UserFormChangePasswordSection;
class UserFormPageBody;
class UserFormPermissionsCard;
class UserFormSessionCard;

// Creates a staff user (no user given) or edits one: the information card, and as the signed-in
// user's rights allow the activation, permissions and session cards, and on one's own record the
// password change. Leaving with savable changes asks first.
class UserFormPage : public common::SettingsForm {
    Q_OBJECT

public:
    explicit UserFormPage(std::optional<auth::AppUser> user, QWidget *parent = nullptr);
    ~UserFormPage() override;

    const UserFormController &controller() const { return *controller_; }
    // The save rule holds and no save runs.
    bool isSaveEnabled() const;
    // What the unsaved-changes guard asks about: savable changes and no save running.
    bool hasUnsavedChanges() const;

    common::AppLabeledTextField *nameField() const { return name_; }
    common::AppLabeledTextField *emailField() const { return email_; }
    common::AppLabeledTextField *passwordField() const { return password_; }
    common::AppLabeledTextField *confirmationField() const { return confirmation_; }
    QWidget *photoPicker() const { return photoPicker_; }
    UserFormActivationCard *activationCard() const { return activationCard_; }
    UserFormPermissionsCard *permissionsCard() const { return permissionsCard_; }
    UserFormSessionCard *sessionCard() const { return sessionCard_; }
    UserFormChangePasswordSection *changePasswordSection() const { return passwordSection_; }
    SettingsUnsavedChangesGuard *guard() const { return guard_; }
    UserFormPageBody *body() const { return body_; }

    // The photo picker's two callbacks.
    void handlePendingProfilePhotoChanged(const QByteArray &bytes);
    void handleRemoveProfilePhotoRequested();

    // The save action of the button and of the guard; a second call while one runs is ignored.
    QCoro::Task<void> saveUser();

private:
    UserFormInput input() const;
    QWidget *buildInfoCard();
    bool canSave() const override;
    void refreshSections() override;

    std::optional<auth::AppUser> user_;
    std::shared_ptr<UserFormController> controller_;
    std::optional<QString> storedPhoto_;
    QByteArray pendingPhoto_;
    bool removePhoto_ = false;
    bool saved_ = false;

    common::AppLabeledTextField *name_ = nullptr;
    common::AppLabeledTextField *email_ = nullptr;
    common::AppLabeledTextField *password_ = nullptr;
    common::AppLabeledTextField *confirmation_ = nullptr;
    QWidget *photoPicker_ = nullptr;
    UserFormActivationCard *activationCard_ = nullptr;
    UserFormPermissionsCard *permissionsCard_ = nullptr;
    UserFormSessionCard *sessionCard_ = nullptr;
    UserFormChangePasswordSection *passwordSection_ = nullptr;
    SettingsUnsavedChangesGuard *guard_ = nullptr;
    UserFormPageBody *body_ = nullptr;
};

} // namespace features::settings
