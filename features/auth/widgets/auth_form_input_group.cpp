/*
 * Turns a list of field descriptions into labelled text fields stacked in one column. The
 * constructor goes through the descriptions once, fills an options record from each, creates the
 * field and keeps its pointer in fields_ in the same order, so callers can reach a field by its
 * index. Callbacks that outlive construction hold their own copies, because the descriptions end
 * with the constructor.
 */
#include "features/auth/widgets/auth_form_input_group.h"
#include "features/features_namespace.h"

#include "common/inputs/app_labeled_text_field.h"
#include "core/localization/label_translation.h"
#include "ui/theme/vyrel_theme_scope.h"

#include <QLineEdit>
#include <QVBoxLayout>

namespace features::auth {

// The starting text and the submit action stay at their defaults; a caller may set them on the
// returned value before it builds the group.
AuthFormInputFieldSpec AuthFormInputFieldSpec::emailField(QStringList autofillHints, InputAction action,
                                                          Validator validator)
{
    AuthFormInputFieldSpec field;
    field.labelKey = QStringLiteral("email");
    field.email = true;
    field.autofillHints = std::move(autofillHints);
    field.textInputAction = action;
    field.validator = std::move(validator);
    return field;
}

AuthFormInputGroup::AuthFormInputGroup(std::vector<AuthFormInputFieldSpec> descriptions,
                                       QWidget *parent)
    : QWidget(parent)
{
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);

    for (std::size_t i = 0; i < descriptions.size(); ++i) {
        const AuthFormInputFieldSpec &described = descriptions[i];
        if (!described.autofillHints.isEmpty())
            autofillGroup_ = true;

        AppLabeledTextField::Options options;
        options.label = LabelTranslation::translate(described.labelKey);
        options.keyboardType = described.email ? AppKeyboardType::emailAddress : AppKeyboardType::text;
        options.capitalization = described.email || described.obscured ? AppTextCapitalization::none
                                                             : AppTextCapitalization::sentences;
        // With two descriptions and no explicit action, index 0 gives 0 + 1 == 2, which is false,
        // so next; index 1 gives done.
        const bool last = i + 1 == descriptions.size();
        const AuthFormInputFieldSpec::InputAction action = described.textInputAction.value_or(
            last ? AuthFormInputFieldSpec::InputAction::done
                 : AuthFormInputFieldSpec::InputAction::next);
        options.inputAction = action == AuthFormInputFieldSpec::InputAction::next
                                  ? AppTextInputAction::next
                                  : AppTextInputAction::done;
        options.obscure = described.obscured;
        options.autofillHints = described.autofillHints;
        options.enabled = true;
        options.validator = described.validator;
        options.errorsAreTranslationKeys = true;
        if (described.submitAction) {
            // A copy, as `described` refers into a parameter that is gone by the time the user
            // submits. The wrapper drops the field's text because the action takes no argument.
            std::function<void()> submit = described.submitAction;
            options.onSubmitted = [submit](const QString &) { submit(); };
        }

        auto *field = new AppLabeledTextField(std::move(options), this);
        field->setText(described.text);
        // The field is the connection's context, so the relabelling stops when the field is
        // destroyed.
        connect(&VyrelThemeScope::instance(), &VyrelThemeScope::languageChanged, field,
                [field, key = described.labelKey] { field->setLabel(LabelTranslation::translate(key)); });
        column->addWidget(field);
        fields_.append(field);
    }
}

} // namespace features::auth
