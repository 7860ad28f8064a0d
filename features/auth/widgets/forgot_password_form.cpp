/*
 * Lays out a subtitle, a one-field input group and a submit button for asking for a password
 * reset. One submit callback serves both the field's submit action and the button. The owner reads
 * the address through email() and drives the button's busy state through setSubmitting().
 */
#include "features/auth/widgets/forgot_password_form.h"
#include "features/features_namespace.h"

#include "common/inputs/app_labeled_text_field.h"
#include "features/auth/controllers/forgot_password_controller.h"
#include "features/auth/widgets/auth_form_input_group.h"
#include "features/auth/widgets/auth_form_subtitle.h"
#include "features/auth/widgets/auth_loading_primary_button.h"

#include <QVBoxLayout>

namespace features::auth {

ForgotPasswordForm::ForgotPasswordForm(bool submitting, std::function<void()> onSubmit,
                                       QWidget *parent)
    : QWidget(parent)
    , formState_(this)
{
    AuthFormInputFieldSpec emailSpec = AuthFormInputFieldSpec::emailField(
        {QStringLiteral("email")}, AuthFormInputFieldSpec::InputAction::done,
        [](const QString &text) { return ForgotPasswordController::validateEmail(text); });
    // Copied here and moved into the button further down; moving it at this point could leave the
    // button with no action.
    emailSpec.submitAction = onSubmit;

    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(new AuthFormSubtitle(QStringLiteral("forgot_password_subtitle"), this));
    column->addSpacing(16);
    inputs_ = new AuthFormInputGroup({emailSpec}, this);
    column->addWidget(inputs_);
    column->addSpacing(20);
    submit_ = new AuthLoadingPrimaryButton(submitting, QStringLiteral("forgot_password_submit"),
                                           std::move(onSubmit), false, this);
    submit_->setObjectName(QStringLiteral("forgotPasswordSubmitButton"));
    column->addWidget(submit_);
}

QString ForgotPasswordForm::email() const
{
    // Index 0 exists because the constructor builds the group from exactly one description.
    return inputs_->fields().at(0)->text();
}

void ForgotPasswordForm::setSubmitting(bool submitting)
{
    submit_->setLoadingState(submitting);
}

} // namespace features::auth
