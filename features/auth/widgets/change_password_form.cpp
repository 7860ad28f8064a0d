#include "features/auth/widgets/change_password_form.h"
#include "features/features_namespace.h"

#include "common/inputs/app_labeled_text_field.h"
#include "features/auth/controllers/change_password_controller.h"
#include "features/auth/widgets/auth_form_footnote.h"
#include "features/auth/widgets/auth_form_input_group.h"
#include "features/auth/widgets/auth_loading_primary_button.h"

#include <QVBoxLayout>

namespace features::auth {

namespace {

constexpr int kCurrent = 0;
constexpr int kNew = 1;
constexpr int kConfirm = 2;

AuthFormInputFieldSpec passwordField(const char *labelKey, AuthFormInputFieldSpec::InputAction action,
                                     AuthFormInputFieldSpec::Validator validator)
{
    AuthFormInputFieldSpec field;
    field.labelKey = QString::fromLatin1(labelKey);
    field.obscured = true;
    field.autofillHints = {QStringLiteral("password")};
    field.textInputAction = action;
    field.validator = std::move(validator);
    return field;
}

} // namespace

ChangePasswordForm::ChangePasswordForm(bool loading, bool canSubmit, std::function<void()> onSubmit, QWidget *parent)
    : QWidget(parent)
    , formState_(this)
    , onSubmit_(std::move(onSubmit))
    , canSubmit_(canSubmit)
{
    using Action = AuthFormInputFieldSpec::InputAction;
    std::vector<AuthFormInputFieldSpec> fields;
    fields.push_back(passwordField("change_password_current", Action::next, [](const QString &text) {
        return ChangePasswordController::validateCurrentPassword(text);
    }));
    fields.push_back(passwordField("change_password_new", Action::next, [](const QString &text) {
        return ChangePasswordController::validateNewPassword(text);
    }));
    // Checked against what the new-password field holds at the time, not when it was built.
    fields.push_back(passwordField("change_password_confirm", Action::done, [this](const QString &text) {
        return ChangePasswordController::validateConfirmPassword(newPassword(), text);
    }));

    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    inputs_ = new AuthFormInputGroup(std::move(fields), this);
    column->addWidget(inputs_);
    column->addWidget(new AuthFormFootnote(QStringLiteral("change_password_subtitle"), this));
    submit_ = new AuthLoadingPrimaryButton(loading, QStringLiteral("change_password_submit"), {}, false, this);
    submit_->setObjectName(QStringLiteral("changePasswordSubmitButton"));
    column->addWidget(submit_);

    for (int i = 0; i < int(touched_.size()); ++i)
        connect(inputs_->fields().at(i), &AppLabeledTextField::textChanged, this, [this, i] { onFieldChanged(i); });
    applySubmitState();
}

AppLabeledTextField *ChangePasswordForm::currentPasswordField() const { return inputs_->fields().at(kCurrent); }
AppLabeledTextField *ChangePasswordForm::newPasswordField() const { return inputs_->fields().at(kNew); }
AppLabeledTextField *ChangePasswordForm::confirmPasswordField() const { return inputs_->fields().at(kConfirm); }

QString ChangePasswordForm::currentPassword() const { return currentPasswordField()->text(); }
QString ChangePasswordForm::newPassword() const { return newPasswordField()->text(); }
QString ChangePasswordForm::confirmation() const { return confirmPasswordField()->text(); }

void ChangePasswordForm::setLoading(bool loading)
{
    submit_->setLoadingState(loading);
}

void ChangePasswordForm::setCanSubmit(bool canSubmit)
{
    canSubmit_ = canSubmit;
    applySubmitState();
}

void ChangePasswordForm::onFieldChanged(int index)
{
    touched_[index] = true;
    // Every field the user has been in is checked again: a new password changes whether the
    // confirmation still matches.
    for (int i = 0; i < int(touched_.size()); ++i) {
        if (touched_[i])
            inputs_->fields().at(i)->validate();
    }
    Q_EMIT fieldsChanged();
}

void ChangePasswordForm::applySubmitState()
{
    submit_->setAction(canSubmit_ ? onSubmit_ : std::function<void()>());
}

} // namespace features::auth
