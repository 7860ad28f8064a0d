#include "common/inputs/app_input_theme.h"

AppInputTheme AppInputTheme::resolve(bool)
{
    // The same red reads well on both backgrounds.
    return AppInputTheme{};
}
