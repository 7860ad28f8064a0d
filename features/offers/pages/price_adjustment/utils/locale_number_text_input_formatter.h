#pragma once

#include "common/utils/text_input_formatter.h"
#include "features/features_namespace.h"

#include <QString>

#include <functional>

namespace features::offers {

// Puts LocaleNumberFormatter in an amount field's chain of formatters. The language is asked at
// every edit, so a field keeps the notation its texts were last rewritten in.
class LocaleNumberTextInputFormatter : public TextInputFormatter {
public:
    explicit LocaleNumberTextInputFormatter(std::function<QString()> languageCode);

    TextEditingValue formatEditUpdate(const TextEditingValue &oldValue, const TextEditingValue &newValue) override;

private:
    std::function<QString()> languageCode_;
};

} // namespace features::offers
