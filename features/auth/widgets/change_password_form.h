#pragma once

#include "common/inputs/app_form_state.h"
#include "features/features_namespace.h"

#include <QWidget>

#include <array>
#include <functional>

namespace common { class AppLabeledTextField; }

namespace features::auth {

class AuthFormInputGroup;
class AuthLoadingPrimaryButton;

// The change-password fields for the signed-in user: current password, new password and its
// confirmation, a note on the rules and the change button. A field shows its message once the
// user has typed in it and again after every change. The owner decides whether the button can
// be pressed (ChangePasswordController::canSubmit over the three texts, recomputed on
// `fieldsChanged`) and whether it shows the busy state.
class ChangePasswordForm : public QWidget {
    Q_OBJECT

public:
    ChangePasswordForm(bool loading, bool canSubmit, std::function<void()> onSubmit, QWidget *parent = nullptr);

    AppFormState &formState() { return formState_; }
    AuthFormInputGroup *inputs() const { return inputs_; }
    AppLabeledTextField *currentPasswordField() const;
    AppLabeledTextField *newPasswordField() const;
    AppLabeledTextField *confirmPasswordField() const;
    AuthLoadingPrimaryButton *submitButton() const { return submit_; }

    QString currentPassword() const;
    QString newPassword() const;
    QString confirmation() const;

    void setLoading(bool loading);
    void setCanSubmit(bool canSubmit);

Q_SIGNALS:
    void fieldsChanged();

private:
    void onFieldChanged(int index);
    void applySubmitState();

    AppFormState formState_;
    AuthFormInputGroup *inputs_;
    AuthLoadingPrimaryButton *submit_;
    std::function<void()> onSubmit_;
    std::array<bool, 3> touched_{};
    bool canSubmit_;
};

} // namespace features::auth
