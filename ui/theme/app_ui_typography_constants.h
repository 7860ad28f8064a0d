#pragma once

#include "ui/theme/vyrel_text_style.h"

#include <optional>

class AppUiTypographyConstants {
public:
    static VyrelTextStyle inputHintStyle(bool dark, std::optional<qreal> fontSize = std::nullopt);
};
