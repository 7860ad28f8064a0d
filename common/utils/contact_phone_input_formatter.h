#pragma once

#include "common/common_namespace.h"
#include "common/utils/contact_phone_parsed_number.h"
#include "common/utils/text_input_formatter.h"

#include <functional>

namespace common {

// Groups the national number as it is typed for the field's current country. A complete
// international number typed or pasted with "+" is handed to `onInternationalNumber` (so the
// field can switch its country) and only its national part stays in the box.
class ContactPhoneInputFormatter : public TextInputFormatter {
public:
    using InternationalNumberCallback = std::function<void(const ContactPhoneParsedNumber &)>;

    ContactPhoneInputFormatter(QString country, InternationalNumberCallback onInternationalNumber);

    const QString &country() const { return country_; }
    void setCountry(const QString &country) { country_ = country; }

    TextEditingValue formatEditUpdate(const TextEditingValue &oldValue,
                                      const TextEditingValue &newValue) override;

private:
    QString country_;
    InternationalNumberCallback onInternationalNumber_;
};

} // namespace common
