#pragma once

#include "features/features_namespace.h"

#include <QWidget>

#include <array>
#include <functional>

namespace common {
class AppLabeledTextField;
class AppLoadingPrimaryButton;
} // namespace common

namespace features::auth {

// The change-password fields for the signed-in user: current password, new password and its
// confirmation, a note on the rules and the change button. A field shows its message once the
// user has typed in it and again after every change. The owner decides whether the button can
// be pressed (ChangePasswordController::canSubmit over the three texts, recomputed on
// `fieldsChanged`) and whether it shows the busy state. The form has no margins of its own: the
// page or card that holds it frames it.
class ChangePasswordForm : public QWidget {
    Q_OBJECT

public:
    ChangePasswordForm(bool loading, bool canSubmit, std::function<void()> onSubmit, QWidget *parent = nullptr);

    // Current password, new password and confirmation, in that order.
    const std::array<AppLabeledTextField *, 3> &fields() const { return fields_; }
    AppLabeledTextField *currentPasswordField() const { return fields_[0]; }
    AppLabeledTextField *newPasswordField() const { return fields_[1]; }
    AppLabeledTextField *confirmPasswordField() const { return fields_[2]; }
    AppLoadingPrimaryButton *submitButton() const { return submit_; }

    QString currentPassword() const;
    QString newPassword() const;
    QString confirmation() const;

    void setLoading(bool loading);
    void setCanSubmit(bool canSubmit);

    // Checks every field and shows the messages; true when all are valid.
    bool validateWithFeedback();
    // Empties the fields and hides their messages, as before the user typed anything.
    void clear();

Q_SIGNALS:
    void fieldsChanged();

private:
    void onFieldChanged(int index);
    void applySubmitState();

    std::array<AppLabeledTextField *, 3> fields_{};
    std::array<bool, 3> touched_{};
    AppLoadingPrimaryButton *submit_;
    bool loading_;
    bool canSubmit_;
    bool clearing_ = false;
};

} // namespace features::auth
