#pragma once

#include "common/common_namespace.h"
#include "common/utils/text_input_formatter.h"

namespace common {

// Upper-cases everything typed with the language-independent Unicode mapping: a dotted small "i"
// becomes the plain capital "I" whatever the interface language, so codes and plates typed on a
// Turkish desktop match the ones typed elsewhere.
class AppUpperCaseTextFormatter : public TextInputFormatter {
public:
    TextEditingValue formatEditUpdate(const TextEditingValue &oldValue,
                                      const TextEditingValue &newValue) override;
};

} // namespace common
