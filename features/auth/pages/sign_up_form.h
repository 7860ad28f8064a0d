#pragma once

#include "common/inputs/app_form_state.h"
#include "features/features_namespace.h"

#include <QString>
#include <QWidget>

#include <functional>

namespace common { class AppLabeledTextField; }

namespace features::auth {

class AuthFormInputGroup;
class AuthLoadingPrimaryButton;

// The fields of a new account: e-mail, password and its confirmation, and the submit button.
// Nothing is checked while typing; the page validates the form when it is submitted.
class SignUpForm : public QWidget {
    Q_OBJECT

public:
    SignUpForm(bool submitting, std::function<void()> onSubmit, QWidget *parent = nullptr);

    AppFormState &formState() { return formState_; }
    AppLabeledTextField *emailField() const;
    AppLabeledTextField *passwordField() const;
    AppLabeledTextField *confirmationField() const;
    AuthLoadingPrimaryButton *submitButton() const { return submit_; }

    void setSubmitting(bool submitting);

private:
    AuthFormInputGroup *fields_;
    AuthLoadingPrimaryButton *submit_;
    AppFormState formState_;
};

} // namespace features::auth
