#pragma once

#include <QLocale>
#include <QString>

namespace core {

// The language a first start picks from the device: Turkish or German when the device speaks
// it, English otherwise.
class AppSettingsInitialLocaleResolver {
public:
    // The locale's language code in its current form (deprecated codes replaced), lower case:
    // "tr" and "de" are kept, anything else gives "en".
    static QString resolveFromDeviceLocale(const QLocale &deviceLocale);
};

} // namespace core
