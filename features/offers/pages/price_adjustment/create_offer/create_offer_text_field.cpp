/*
 * Wraps the shared labelled input for this form: it turns the form's options into the input's
 * options, settles which validator applies, and passes text and change signals through. The label
 * is given as a translation key, which is kept so that the label can be translated again when the
 * language changes.
 */
#include "features/features_namespace.h"
#include "features/offers/pages/price_adjustment/create_offer/create_offer_text_field.h"

#include "core/localization/label_translation.h"
#include "ui/theme/vyrel_theme_scope.h"

#include <QVBoxLayout>

namespace features::offers {

// A validator given in the options wins, even when the field isn't marked required. Without one, a
// required field refuses blank or whitespace-only text, and an optional field gets an empty
// function, which means no check.
AppLabeledTextField::Validator CreateOfferTextField::resolveValidator(const Options &options)
{
    if (options.validator)
        return options.validator;
    if (!options.required)
        return {};
    return [](const QString &text) -> std::optional<QString> {
        if (text.trimmed().isEmpty())
            return QStringLiteral("required_field");
        return std::nullopt;
    };
}

CreateOfferTextField::CreateOfferTextField(Options options, QWidget *parent)
    : QWidget(parent)
{
    AppLabeledTextField::Options field;
    field.label = LabelTranslation::translate(options.labelKey);
    field.keyboardType = options.keyboardType;
    field.capitalization = options.capitalization;
    field.inputFormatters = options.inputFormatters;
    field.maxLength = options.maxLength;
    field.readOnly = options.readOnly;
    field.textAlignment = options.textAlignment;
    field.validator = resolveValidator(options);
    // Validators here return keys such as "required_field", so the input has to translate them
    // before showing them.
    field.errorsAreTranslationKeys = true;
    field_ = new AppLabeledTextField(std::move(field));
    field_->setObjectName(options.labelKey);
    connect(field_, &AppLabeledTextField::textChanged, this, &CreateOfferTextField::textChanged);

    auto *column = new QVBoxLayout(this);
    // The gap to the next field is part of this widget, so a column of fields needs no spacing of
    // its own.
    column->setContentsMargins(0, 0, 0, options.bottomSpacing);
    column->setSpacing(0);
    column->addWidget(field_);
    // The key is captured by value because options is gone once the constructor returns.
    VyrelThemeScope::followLanguage(this, [this, key = options.labelKey] {
        field_->setLabel(LabelTranslation::translate(key));
    });
}

QString CreateOfferTextField::text() const
{
    return field_->text();
}

void CreateOfferTextField::setText(const QString &text)
{
    field_->setText(text);
}

} // namespace features::offers
