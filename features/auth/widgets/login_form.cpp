#include "features/auth/widgets/login_form.h"

#include "features/auth/utils/login_form_validation.h"
#include "features/auth/widgets/auth_form_input_group.h"
#include "features/auth/widgets/auth_loading_primary_button.h"
#include "features/auth/widgets/login_create_account_link.h"
#include "features/auth/widgets/login_forgot_password_link.h"

#include <QVBoxLayout>

LoginForm::LoginForm(bool dark, std::shared_ptr<QString> email, std::shared_ptr<QString> password,
                     bool loading, bool backendAvailable, std::function<void()> onSubmit,
                     QWidget *parent)
    : QWidget(parent)
    , formState_(this)
{
    AuthFormInputFieldSpec emailSpec;
    emailSpec.textController = std::move(email);
    emailSpec.labelKey = QStringLiteral("email");
    emailSpec.email = true;
    emailSpec.autofillHints = {QStringLiteral("username"), QStringLiteral("email")};
    emailSpec.textInputAction = AuthFormInputFieldSpec::InputAction::next;
    emailSpec.validator = [](const QString &text) { return LoginFormValidation::validateEmail(text); };

    AuthFormInputFieldSpec passwordSpec;
    passwordSpec.textController = std::move(password);
    passwordSpec.labelKey = QStringLiteral("login_password");
    passwordSpec.obscured = true;
    passwordSpec.autofillHints = {QStringLiteral("password")};
    passwordSpec.textInputAction = AuthFormInputFieldSpec::InputAction::done;
    passwordSpec.submitAction = onSubmit;
    passwordSpec.validator = [](const QString &text) {
        return LoginFormValidation::validatePassword(text);
    };

    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    inputs_ = new AuthFormInputGroup(dark, {emailSpec, passwordSpec}, this);
    column->addWidget(inputs_);
    if (backendAvailable) {
        forgotPassword_ = new LoginForgotPasswordLink(dark, this);
        column->addWidget(forgotPassword_);
    }
    column->addSpacing(backendAvailable ? 8 : 20);
    // The button takes the keyboard focus when it is not busy, so Enter signs in at once.
    submit_ = new AuthLoadingPrimaryButton(loading, QStringLiteral("login_submit"),
                                           std::move(onSubmit), dark, !loading, this);
    submit_->setObjectName(QStringLiteral("loginSubmitButton"));
    column->addWidget(submit_);
    if (backendAvailable) {
        createAccount_ = new LoginCreateAccountLink(dark, this);
        column->addWidget(createAccount_);
    }
}

void LoginForm::setLoading(bool loading)
{
    submit_->setLoadingState(loading);
}
