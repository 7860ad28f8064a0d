#pragma once

#include "common/inputs/app_form_state.h"
#include "features/features_namespace.h"

#include <QWidget>

#include <functional>

namespace features::auth {

class AuthFormInputGroup;
class AuthLoadingPrimaryButton;

// The password-reset form: a line of explanation, the e-mail address and the send button.
class ForgotPasswordForm : public QWidget {
    Q_OBJECT

public:
    ForgotPasswordForm(bool submitting, std::function<void()> onSubmit, QWidget *parent = nullptr);

    AppFormState &formState() { return formState_; }
    AuthFormInputGroup *inputs() const { return inputs_; }
    AuthLoadingPrimaryButton *submitButton() const { return submit_; }
    QString email() const;
    void setSubmitting(bool submitting);

private:
    AppFormState formState_;
    AuthFormInputGroup *inputs_;
    AuthLoadingPrimaryButton *submit_;
};

} // namespace features::auth
