/*
 * Maps a name to a palette colour through the sum of its UTF-16 units.
 */
#include "features/auth/constants/user_profile_photo_constants.h"
#include "features/features_namespace.h"

#include "ui/theme/app_ui_color_constants.h"

namespace features::auth {

QColor UserProfilePhotoConstants::initialsBackground(const QString &name)
{
    const QString normalized = name.trimmed().toLower();
    // With 5 colours, "ab" gives 97 % 5 = 2, then (2 + 98) % 5 = 0; a blank name gives 0.
    int sum = 0;
    for (const QChar unit : normalized)
        sum = (sum + unit.unicode()) % AppUiColorConstants::profileInitialsBackgroundCount;
    return AppUiColorConstants::profileInitialsBackground(sum);
}

} // namespace features::auth
