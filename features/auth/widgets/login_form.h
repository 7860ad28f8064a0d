#pragma once

#include "common/inputs/app_form_state.h"
#include "features/features_namespace.h"

#include <QWidget>

#include <functional>

namespace features::auth {

class AuthFormInputGroup;
class AuthLoadingPrimaryButton;
class LoginCreateAccountLink;
class LoginForgotPasswordLink;

// The sign-in form: e-mail and password, the reset link, the submit button and the sign-up row.
// The links are left out when the application runs without its back end. The form validates
// only when submitted.
class LoginForm : public QWidget {
    Q_OBJECT

public:
    LoginForm(bool loading, bool backendAvailable, std::function<void()> onSubmit,
              QWidget *parent = nullptr);

    AppFormState &formState() { return formState_; }
    AuthFormInputGroup *inputs() const { return inputs_; }
    AuthLoadingPrimaryButton *submitButton() const { return submit_; }
    QString email() const;
    QString password() const;
    // Null when absent.
    LoginForgotPasswordLink *forgotPasswordLink() const { return forgotPassword_; }
    LoginCreateAccountLink *createAccountLink() const { return createAccount_; }

    void setLoading(bool loading);

private:
    AppFormState formState_;
    AuthFormInputGroup *inputs_;
    AuthLoadingPrimaryButton *submit_;
    LoginForgotPasswordLink *forgotPassword_ = nullptr;
    LoginCreateAccountLink *createAccount_ = nullptr;
};

} // namespace features::auth
