#include "common/utils/text_input_formatter.h"

TextInputFormatter::~TextInputFormatter() = default;
