/*
 * Lays out the sign-in column and hands one submit callback to two triggers: the password field's
 * submit action and the submit button. The form stores no values of its own; email() and
 * password() read them from the input group by position. Back-end availability is settled at
 * construction and decides which rows exist, whereas the loading state can change later through
 * setLoading().
 */
#include "features/auth/widgets/login_form.h"
#include "features/features_namespace.h"

#include "common/inputs/app_labeled_text_field.h"
#include "features/auth/utils/login_form_validation.h"
#include "features/auth/widgets/auth_form_input_group.h"
#include "features/auth/widgets/auth_loading_primary_button.h"
#include "features/auth/widgets/login_create_account_link.h"
#include "features/auth/widgets/login_forgot_password_link.h"

#include <QVBoxLayout>

namespace features::auth {

LoginForm::LoginForm(bool loading, bool backendAvailable, std::function<void()> onSubmit,
                     QWidget *parent)
    : QWidget(parent)
    , formState_(this)
{
    const AuthFormInputFieldSpec emailSpec = AuthFormInputFieldSpec::emailField(
        {QStringLiteral("username"), QStringLiteral("email")},
        AuthFormInputFieldSpec::InputAction::next,
        [](const QString &text) { return LoginFormValidation::validateEmail(text); });

    AuthFormInputFieldSpec passwordSpec;
    passwordSpec.labelKey = QStringLiteral("login_password");
    passwordSpec.obscured = true;
    passwordSpec.autofillHints = {QStringLiteral("password")};
    passwordSpec.textInputAction = AuthFormInputFieldSpec::InputAction::done;
    // Copied, not moved: the submit button takes the same callback by move further down, and a
    // move here would hand it an empty one.
    passwordSpec.submitAction = onSubmit;
    passwordSpec.validator = [](const QString &text) {
        return LoginFormValidation::validatePassword(text);
    };

    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    // The order of this list matters: email() reads field 0 and password() reads field 1, so a
    // field inserted before either one shifts those indices.
    inputs_ = new AuthFormInputGroup({emailSpec, passwordSpec}, this);
    column->addWidget(inputs_);
    if (backendAvailable) {
        forgotPassword_ = new LoginForgotPasswordLink(this);
        column->addWidget(forgotPassword_);
    }
    // The button stands 8 below the link row, or 20 below the fields when there is no link.
    column->addSpacing(backendAvailable ? 8 : 20);
    // The first field takes the keyboard focus (the navigator gives it), Enter in it moves on
    // and Enter in the password signs in.
    submit_ = new AuthLoadingPrimaryButton(loading, QStringLiteral("login_submit"),
                                           std::move(onSubmit), false, this);
    submit_->setObjectName(QStringLiteral("loginSubmitButton"));
    column->addWidget(submit_);
    if (backendAvailable) {
        createAccount_ = new LoginCreateAccountLink(this);
        column->addWidget(createAccount_);
    }
}

QString LoginForm::email() const
{
    return inputs_->fields().at(0)->text();
}

QString LoginForm::password() const
{
    return inputs_->fields().at(1)->text();
}

void LoginForm::setLoading(bool loading)
{
    submit_->setLoadingState(loading);
}

} // namespace features::auth
