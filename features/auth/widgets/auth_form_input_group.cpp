#include "features/auth/widgets/auth_form_input_group.h"

#include "common/inputs/app_labeled_text_field.h"
#include "core/localization/label_translation.h"

#include <QLineEdit>
#include <QVBoxLayout>

AuthFormInputGroup::AuthFormInputGroup(bool, std::vector<AuthFormInputFieldSpec> specs,
                                       QWidget *parent)
    : QWidget(parent)
{
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);

    for (std::size_t i = 0; i < specs.size(); ++i) {
        const AuthFormInputFieldSpec &spec = specs[i];
        if (!spec.autofillHints.isEmpty())
            autofillGroup_ = true;

        AppLabeledTextField::Options options;
        options.label = LabelTranslation::translate(spec.labelKey);
        options.keyboardType = spec.email ? AppKeyboardType::emailAddress : AppKeyboardType::text;
        options.capitalization = spec.email || spec.obscured ? AppTextCapitalization::none
                                                             : AppTextCapitalization::sentences;
        const bool last = i + 1 == specs.size();
        const AuthFormInputFieldSpec::InputAction action = spec.textInputAction.value_or(
            last ? AuthFormInputFieldSpec::InputAction::done
                 : AuthFormInputFieldSpec::InputAction::next);
        options.inputAction = action == AuthFormInputFieldSpec::InputAction::next
                                  ? AppTextInputAction::next
                                  : AppTextInputAction::done;
        options.obscure = spec.obscured;
        options.autofillHints = spec.autofillHints;
        options.enabled = true;
        options.validator = spec.validator;
        options.errorsAreTranslationKeys = true;
        if (spec.submitAction) {
            std::function<void()> submit = spec.submitAction;
            options.onSubmitted = [submit](const QString &) { submit(); };
        }

        auto *field = new AppLabeledTextField(std::move(options), this);
        if (const std::shared_ptr<QString> controller = spec.textController) {
            field->setText(*controller);
            connect(field->editor(), &QLineEdit::textChanged, field,
                    [controller](const QString &text) { *controller = text; });
        }
        column->addWidget(field);
        fields_.append(field);
    }
}
