#pragma once

#include "features/features_namespace.h"

#include <QString>

namespace features::auth {

// How the sign-in screen (and the about page) shows the running version: pre-1.0 builds are
// marked as a beta.
class LoginVersionLabelHelper {
public:
    static QString format(const QString &version);
};

} // namespace features::auth
