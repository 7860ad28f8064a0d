#pragma once

#include "features/features_namespace.h"

#include <QString>

#include <optional>

namespace features::settings {

// The archive e-mail form's checks: each gives a translation key, or none. Nothing is required
// while the archive e-mail is switched off.
class OfferArchiveEmailFormValidators {
public:
    static std::optional<QString> requiredWhenEnabled(bool enabled, const QString &value);
    static std::optional<QString> validatePort(bool enabled, const QString &value);
    static std::optional<QString> validateEmail(bool enabled, const QString &value);
    // The password is only asked for while the back end holds none; a blank entry keeps a held
    // one.
    static std::optional<QString> validatePassword(bool enabled, bool passwordSet, const QString &value);
};

} // namespace features::settings
