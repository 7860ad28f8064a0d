#include "features/auth/widgets/forgot_password_form.h"

#include "features/auth/controllers/forgot_password_controller.h"
#include "features/auth/widgets/auth_form_input_group.h"
#include "features/auth/widgets/auth_form_subtitle.h"
#include "features/auth/widgets/auth_loading_primary_button.h"

#include <QVBoxLayout>

ForgotPasswordForm::ForgotPasswordForm(bool dark, std::shared_ptr<QString> email, bool submitting,
                                       std::function<void()> onSubmit, QWidget *parent)
    : QWidget(parent)
    , formState_(this)
{
    AuthFormInputFieldSpec emailSpec;
    emailSpec.textController = std::move(email);
    emailSpec.labelKey = QStringLiteral("email");
    emailSpec.email = true;
    emailSpec.autofillHints = {QStringLiteral("email")};
    emailSpec.textInputAction = AuthFormInputFieldSpec::InputAction::done;
    emailSpec.submitAction = onSubmit;
    emailSpec.validator = [](const QString &text) {
        return ForgotPasswordController::validateEmail(text);
    };

    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(new AuthFormSubtitle(QStringLiteral("forgot_password_subtitle"), dark, this));
    column->addSpacing(16);
    inputs_ = new AuthFormInputGroup(dark, {emailSpec}, this);
    column->addWidget(inputs_);
    column->addSpacing(20);
    submit_ = new AuthLoadingPrimaryButton(submitting, QStringLiteral("forgot_password_submit"),
                                           std::move(onSubmit), dark, false, this);
    submit_->setObjectName(QStringLiteral("forgotPasswordSubmitButton"));
    column->addWidget(submit_);
}

void ForgotPasswordForm::setSubmitting(bool submitting)
{
    submit_->setLoadingState(submitting);
}
