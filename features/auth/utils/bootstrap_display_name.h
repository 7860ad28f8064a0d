#pragma once

#include <QString>

// The first user's display name made from the e-mail address: the local part with dots as
// blanks, each piece capitalised ("sales.team@x" gives "Sales Team"); "Root Admin" when the
// address yields nothing.
QString deriveBootstrapDisplayName(const QString &email);
