#pragma once

#include "features/features_namespace.h"

#include <QString>

namespace features::auth {

// The one rule shared by every form that asks for a password twice.
class PasswordValidator {
public:
    // The two texts are exactly equal: no trimming, case-sensitive.
    static bool confirmationMatches(const QString &password, const QString &confirmation);
};

} // namespace features::auth
