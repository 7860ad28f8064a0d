#include "common/widgets/app_snack_bar_type.h"

AppIconData appSnackBarIcon(AppSnackBarType type)
{
    switch (type) {
    case AppSnackBarType::info: return AppIconData::duziva(0xE547);
    case AppSnackBarType::warning: return AppIconData::duziva(0xE524);
    case AppSnackBarType::alert: return AppIconData::duziva(0xE522);
    }
    return {};
}

QColor appSnackBarIconColor(AppSnackBarType type)
{
    switch (type) {
    case AppSnackBarType::info: return QColor::fromRgba(0xFF2E90FA);
    case AppSnackBarType::warning: return QColor::fromRgba(0xFFF79009);
    case AppSnackBarType::alert: return QColor::fromRgba(0xFFF04438);
    }
    return {};
}
