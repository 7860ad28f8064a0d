#pragma once

#include "features/features_namespace.h"

#include <QString>

#include <optional>

namespace features::auth {

// The one or two letters an avatar shows for a name without a photo: the first two letters of a
// single word, else the first letters of the first and last words, upper-cased for the language
// of the settings store. None for a name of blanks only.
std::optional<QString> profileInitialsFromName(const QString &name);

} // namespace features::auth
