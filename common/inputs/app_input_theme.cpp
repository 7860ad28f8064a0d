#include "common/common_namespace.h"
#include "common/inputs/app_input_theme.h"

#include "ui/theme/app_ui_color_constants.h"

namespace common {

AppInputTheme AppInputTheme::current()
{
    // The same red reads well on both backgrounds.
    return AppInputTheme{AppUiColorConstants::inputError()};
}

} // namespace common
