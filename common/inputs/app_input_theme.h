#pragma once

#include "common/common_namespace.h"

#include <QColor>

namespace common {

// The colour of input errors, shared by the fields and by forms that print their own inline
// messages.
class AppInputTheme {
public:
    QColor errorColor;

    // The input colours of the current theme.
    static AppInputTheme current();
};

} // namespace common
