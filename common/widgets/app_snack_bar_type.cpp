/*
 * Maps a toast type to its glyph and its colour through two parallel switches, so a new type needs
 * a case in both.
 */
#include "common/common_namespace.h"
#include "common/widgets/app_snack_bar_type.h"

#include "ui/theme/app_ui_color_constants.h"

namespace common {

AppIconData appSnackBarIcon(AppSnackBarType type)
{
    switch (type) {
    case AppSnackBarType::info: return AppIconData::duziva(0xE547);
    case AppSnackBarType::warning: return AppIconData::duziva(0xE524);
    case AppSnackBarType::alert: return AppIconData::duziva(0xE522);
    }
    // Reached only by a value outside the enumerators. Without a default label, compilers can warn
    // about a type left unhandled.
    return {};
}

QColor appSnackBarIconColor(AppSnackBarType type)
{
    switch (type) {
    case AppSnackBarType::info: return AppUiColorConstants::snackBarInfoIcon();
    case AppSnackBarType::warning: return AppUiColorConstants::snackBarWarningIcon();
    case AppSnackBarType::alert: return AppUiColorConstants::snackBarAlertIcon();
    }
    return {};
}

} // namespace common
