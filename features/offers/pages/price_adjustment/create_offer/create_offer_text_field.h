#pragma once

#include "common/inputs/app_labeled_text_field.h"
#include "features/features_namespace.h"

#include <QWidget>

namespace features::offers {

// The plain input of the create-offer form: a labelled field whose label follows the language.
// Its validator runs when the form validates; a required field without a validator of its own
// asks for any text ("required_field").
class CreateOfferTextField : public QWidget {
    Q_OBJECT

public:
    struct Options {
        QString labelKey;
        bool required = false;
        AppLabeledTextField::Validator validator;
        AppKeyboardType keyboardType = AppKeyboardType::text;
        AppTextCapitalization capitalization = AppTextCapitalization::none;
        std::vector<std::shared_ptr<TextInputFormatter>> inputFormatters;
        std::optional<int> maxLength;
        bool readOnly = false;
        Qt::Alignment textAlignment = Qt::AlignLeft;
        int bottomSpacing = 12;
    };

    explicit CreateOfferTextField(Options options, QWidget *parent = nullptr);

    AppLabeledTextField *field() const { return field_; }
    QString text() const;
    void setText(const QString &text);

    // The message the field's validation gives for `text` (a translation key), or none.
    static AppLabeledTextField::Validator resolveValidator(const Options &options);

Q_SIGNALS:
    void textChanged(const QString &text);

private:
    AppLabeledTextField *field_;
};

} // namespace features::offers
