/*
 * Builds the sign-up form as a column with a group of three text fields above a submit button. The
 * order of the field specs ties the code together, because the accessors find their fields by
 * index. One submit callback serves both the last field's done action and the button. The form
 * only supplies validators and a form state; whoever owns the form decides when validation runs.
 */
#include "features/auth/pages/sign_up_form.h"
#include "features/features_namespace.h"

#include "common/inputs/app_labeled_text_field.h"
#include "features/auth/utils/sign_up_form_validation.h"
#include "features/auth/widgets/auth_form_input_group.h"
#include "features/auth/widgets/auth_loading_primary_button.h"

#include <QVBoxLayout>

namespace features::auth {

SignUpForm::SignUpForm(bool submitting, std::function<void()> onSubmit, QWidget *parent)
    : QWidget(parent)
    , formState_(this)
{
    std::vector<AuthFormInputFieldSpec> fields(3);

    fields[0] = AuthFormInputFieldSpec::emailField(
        {QStringLiteral("username"), QStringLiteral("email")},
        AuthFormInputFieldSpec::InputAction::next,
        [](const QString &text) { return SignUpFormValidation::validateEmail(text); });

    AuthFormInputFieldSpec &password = fields[1];
    password.labelKey = QStringLiteral("sign_up_password");
    password.obscured = true;
    password.autofillHints = {QStringLiteral("newPassword")};
    password.textInputAction = AuthFormInputFieldSpec::InputAction::next;
    password.validator = [](const QString &text) { return SignUpFormValidation::validatePassword(text); };

    AuthFormInputFieldSpec &confirmation = fields[2];
    confirmation.labelKey = QStringLiteral("sign_up_password_confirm");
    confirmation.obscured = true;
    confirmation.autofillHints = {QStringLiteral("newPassword")};
    confirmation.textInputAction = AuthFormInputFieldSpec::InputAction::done;
    // Copied here because the button below takes the callback by move; building the button first
    // would leave this field with a moved-from function.
    confirmation.submitAction = onSubmit;
    // Checked against the password as it stands when the form validates, not as it was typed
    // when the form was built.
    confirmation.validator = [this](const QString &text) {
        // The lambda is made before fields_ is set, so it must not run until the group exists. It
        // captures the form, not the text, which lets it read the current password.
        return SignUpFormValidation::validatePasswordConfirmation(passwordField()->text(), text);
    };

    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(16);
    fields_ = new AuthFormInputGroup(std::move(fields), this);
    column->addWidget(fields_);
    submit_ = new AuthLoadingPrimaryButton(submitting, QStringLiteral("sign_up_submit"),
                                           std::move(onSubmit), !submitting, this);
    column->addWidget(submit_);
}

AppLabeledTextField *SignUpForm::emailField() const
{
    // Index 0 is the first spec filled in the constructor; reordering the specs means changing all
    // three accessors.
    return fields_->fields().at(0);
}

AppLabeledTextField *SignUpForm::passwordField() const
{
    return fields_->fields().at(1);
}

AppLabeledTextField *SignUpForm::confirmationField() const
{
    return fields_->fields().at(2);
}

void SignUpForm::setSubmitting(bool submitting)
{
    submit_->setLoadingState(submitting);
}

} // namespace features::auth
