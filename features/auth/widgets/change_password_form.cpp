/*
 * Builds three obscured password fields, a note and a submit button, and keeps the validation
 * messages in step with typing. An edit goes from a field's textChanged to onFieldChanged, which
 * marks the field as touched, checks the touched ones again and emits fieldsChanged. The owner
 * answers through setCanSubmit and setLoading, which store a flag and let applySubmitState work
 * out the button. One index, 0 to 2, links the label keys, validators, fields_ and touched_, so
 * their order must change together.
 */
#include "features/auth/widgets/change_password_form.h"
#include "features/features_namespace.h"

#include "common/inputs/app_labeled_text_field.h"
#include "common/widgets/app_loading_primary_button.h"
#include "core/localization/label_translation.h"
#include "features/auth/controllers/change_password_controller.h"
#include "ui/theme/vyrel_theme_scope.h"
#include "ui/utils/app_keyboard.h"

#include <QLabel>
#include <QVBoxLayout>

namespace features::auth {

namespace {

constexpr int kSpacing = 10;
constexpr std::array<const char *, 3> kLabelKeys = {"change_password_current", "change_password_new", "change_password_confirm"};

} // namespace

ChangePasswordForm::ChangePasswordForm(bool loading, bool canSubmit, std::function<void()> onSubmit, QWidget *parent)
    : QWidget(parent)
    , loading_(loading)
    , canSubmit_(canSubmit)
{
    // The third validator reads fields_[1], which the loop below fills before it creates the
    // confirmation field.
    const std::array<AppLabeledTextField::Validator, 3> validators = {
        [](const QString &text) { return ChangePasswordController::validateCurrentPassword(text); },
        [](const QString &text) { return ChangePasswordController::validateNewPassword(text); },
        // Checked against what the new-password field holds at the time, not when it was built.
        [this](const QString &text) { return ChangePasswordController::validateConfirmPassword(newPassword(), text); }};

    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(kSpacing);
    for (int i = 0; i < int(fields_.size()); ++i) {
        AppLabeledTextField::Options options;
        options.label = LabelTranslation::translate(QString::fromLatin1(kLabelKeys[i]));
        options.obscure = true;
        options.autofillHints = {QStringLiteral("password")};
        // Return moves on to the next field; in the confirmation it presses the button, when the
        // button may send (the desktop's default button).
        options.inputAction = i + 1 < int(fields_.size()) ? AppTextInputAction::next : AppTextInputAction::done;
        options.validator = validators[i];
        options.errorsAreTranslationKeys = true;
        fields_[i] = new AppLabeledTextField(options);
        // The index is captured by value, so each connection reports its own field.
        connect(fields_[i], &AppLabeledTextField::textChanged, this, [this, i] { onFieldChanged(i); });
        column->addWidget(fields_[i]);
    }
    auto *note = new QLabel;
    note->setWordWrap(true);
    VyrelThemeScope::translateLabel(note, QStringLiteral("change_password_subtitle"));
    // Reading current() inside the callback picks up the typography of the theme in force at that
    // moment; size 11 and weight 400 then override the step's own.
    VyrelThemeScope::followTheme(note, [note] {
        note->setFont(VyrelThemeScope::current().typography.step(4).withSize(11).withWeight(400).font());
    });
    VyrelThemeScope::colorLabel(note, &VyrelColorScheme::mutedForeground);
    column->addWidget(note);
    submit_ = new AppLoadingPrimaryButton(false, std::move(onSubmit), LabelTranslation::translate(QStringLiteral("change_password_submit")));
    submit_->setObjectName(QStringLiteral("changePasswordSubmitButton"));
    AppKeyboard::setDefaultButton(submit_, this);
    column->addWidget(submit_);

    // Registered after the fields and the button exist, since the callback dereferences them.
    VyrelThemeScope::followLanguage(this, [this] {
        for (int i = 0; i < int(fields_.size()); ++i)
            fields_[i]->setLabel(LabelTranslation::translate(QString::fromLatin1(kLabelKeys[i])));
        submit_->setText(LabelTranslation::translate(QStringLiteral("change_password_submit")));
    });
    // The button was built as not loading, so the constructor's two flags take effect here.
    applySubmitState();
}

QString ChangePasswordForm::currentPassword() const { return currentPasswordField()->text(); }
QString ChangePasswordForm::newPassword() const { return newPasswordField()->text(); }
QString ChangePasswordForm::confirmation() const { return confirmPasswordField()->text(); }

void ChangePasswordForm::setLoading(bool loading)
{
    loading_ = loading;
    applySubmitState();
}

void ChangePasswordForm::setCanSubmit(bool canSubmit)
{
    canSubmit_ = canSubmit;
    applySubmitState();
}

bool ChangePasswordForm::validateWithFeedback()
{
    bool valid = true;
    // validate() stands to the left of && so that it runs even after a failure; swapped, the first
    // invalid field would keep the later ones from showing their messages.
    for (AppLabeledTextField *field : fields_)
        valid = field->validate() && valid;
    return valid;
}

void ChangePasswordForm::clear()
{
    // While this is set, onFieldChanged returns at once, so a change signalled by setText neither
    // marks a field as touched nor brings its message back. The owner gets one fieldsChanged at
    // the end, when all three fields are empty, and not one per field halfway through.
    clearing_ = true;
    for (AppLabeledTextField *field : fields_) {
        field->setText(QString());
        field->setShowError(false);
    }
    touched_ = {};
    clearing_ = false;
    Q_EMIT fieldsChanged();
}

void ChangePasswordForm::onFieldChanged(int index)
{
    if (clearing_)
        return;
    touched_[index] = true;
    // Every field the user has been in is checked again: a new password changes whether the
    // confirmation still matches.
    for (int i = 0; i < int(touched_.size()); ++i) {
        // With touched_ at {false, true, true}, editing the new password checks fields 1 and 2
        // again and leaves the untouched current password alone.
        if (touched_[i])
            fields_[i]->validate();
    }
    Q_EMIT fieldsChanged();
}

void ChangePasswordForm::applySubmitState()
{
    // The busy state first: it sets whether the button takes presses, which the flag then narrows.
    submit_->setLoadingState(loading_);
    // canSubmit_ true with loading_ true still gives a disabled button, which keeps out a second
    // press while loading.
    submit_->setEnabled(canSubmit_ && !loading_);
}

} // namespace features::auth
