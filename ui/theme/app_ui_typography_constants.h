/*
 * Declares the input hint style, whose size can be left to the default.
 */
#pragma once

#include "ui/theme/vyrel_text_style.h"
#include "ui/ui_namespace.h"

#include <optional>

namespace ui {

class AppUiTypographyConstants {
public:
    static VyrelTextStyle inputHintStyle(bool dark, std::optional<qreal> fontSize = std::nullopt);
};

} // namespace ui
