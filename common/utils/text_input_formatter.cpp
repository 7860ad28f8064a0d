/*
 * Defines the formatter interface's virtual destructor out of line.
 */
#include "common/common_namespace.h"
#include "common/utils/text_input_formatter.h"

namespace common {

TextInputFormatter::~TextInputFormatter() = default;

} // namespace common
