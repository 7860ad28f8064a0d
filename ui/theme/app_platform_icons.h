#pragma once

#include "ui/theme/app_icon_data.h"

class AppPlatformIcons {
public:
    static AppIconData share() { return AppIconData::duziva(0xE569); }
};
