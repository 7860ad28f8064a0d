#pragma once

#include "features/features_namespace.h"

#include <QString>

namespace features::auth {

// The first user's display name made from the e-mail address: the local part with dots as
// blanks, each piece capitalised ("sales.team@x" gives "Sales Team"); "Root Admin" when the
// address yields nothing.
QString deriveBootstrapDisplayName(const QString &email);

} // namespace features::auth
