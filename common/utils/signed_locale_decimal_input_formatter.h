#pragma once

#include "common/common_namespace.h"
#include "common/utils/text_input_formatter.h"

#include <QString>

namespace common {

// Keeps a signed decimal entry in shape while it is typed: an optional leading minus, at most
// `maxIntegerDigits` digits, one decimal separator written as the locale's, and at most
// `maxFractionDigits` digits after it. Either "," or "." typed by the user stands for the
// separator, and the various dash characters a keyboard or a paste may bring count as the minus.
class SignedLocaleDecimalInputFormatter : public TextInputFormatter {
public:
    SignedLocaleDecimalInputFormatter(QString decimalSeparator, int maxIntegerDigits,
                                      int maxFractionDigits);

    TextEditingValue formatEditUpdate(const TextEditingValue &oldValue,
                                      const TextEditingValue &newValue) override;

    const QString &decimalSeparator() const { return decimalSeparator_; }
    int maxIntegerDigits() const { return maxIntegerDigits_; }
    int maxFractionDigits() const { return maxFractionDigits_; }

private:
    QString decimalSeparator_;
    int maxIntegerDigits_;
    int maxFractionDigits_;
};

} // namespace common
