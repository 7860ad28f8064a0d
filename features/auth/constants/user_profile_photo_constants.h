#pragma once

#include "features/features_namespace.h"

#include <QColor>
#include <QString>

namespace features::auth {

// Fixed choices of the profile avatar.
class UserProfilePhotoConstants {
public:
    // The ground of a user's initials, chosen from the name alone so the same person always gets
    // the same colour, whatever the letter case or the blanks around the name.
    static QColor initialsBackground(const QString &name);
};

} // namespace features::auth
