#pragma once

#include "common/common_namespace.h"
#include "common/inputs/app_labeled_text_field.h"
#include "common/utils/contact_phone_parsed_number.h"

#include <QFuture>
#include <QWidget>

#include <functional>
#include <memory>

class QAbstractButton;

namespace common {

class ContactPhoneInputFormatter;

// The contact phone input: a country selector ("+90" and a chevron) before the national number,
// which is grouped as it is typed. Pasting a complete international number of another country
// switches the country. The country is the caller's: the field reports a change and shows the
// country it is given.
class ContactPhoneField : public QWidget {
    Q_OBJECT

public:
    struct Options {
        QString label;
        QString country = QStringLiteral("TR");
        std::function<void(const QString &)> onCountryChanged;
        AppLabeledTextField::Validator validator;
        bool errorsAreTranslationKeys = true;
        bool showError = false;
        QString errorText;
    };

    explicit ContactPhoneField(Options options, QWidget *parent = nullptr);

    void setCountry(const QString &country);
    const QString &country() const { return options_.country; }
    QString text() const;
    void setText(const QString &text);

    AppLabeledTextField *input() const { return input_; }
    QAbstractButton *countrySelector() const { return selector_; }
    ContactPhoneInputFormatter *formatter() const { return formatter_.get(); }

    QFuture<void> openCountryPicker();

private:
    void revalidateShownError();
    void handleInternationalPaste(const ContactPhoneParsedNumber &number);

    Options options_;
    std::shared_ptr<ContactPhoneInputFormatter> formatter_;
    QAbstractButton *selector_;
    AppLabeledTextField *input_;
};

} // namespace common
