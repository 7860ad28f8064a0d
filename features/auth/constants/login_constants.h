#pragma once

#include "features/features_namespace.h"

#include <QString>
#include <QStringList>

namespace features::auth {

// Fixed choices of the sign-in screen.
class LoginConstants {
public:
    // The languages offered in the sign-in language menu, in menu order.
    static QStringList languageCodes();
    // The short face of the language menu: "EN", "DE", "TR", any other code upper-cased.
    static QString languageButtonLabelFor(const QString &languageCode);
};

} // namespace features::auth
