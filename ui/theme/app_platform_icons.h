/*
 * Names the share glyph by its code point in the icon font.
 */
#pragma once

#include "ui/theme/app_icon_data.h"
#include "ui/ui_namespace.h"

namespace ui {

class AppPlatformIcons {
public:
    static AppIconData share() { return AppIconData::duziva(0xE569); }
};

} // namespace ui
