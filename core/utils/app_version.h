#pragma once

#include <QString>

namespace core {

// The application's version as the user and the version gate see it: the host's product
// version up to the "+" (the build number after it is not part of it).
class AppVersion {
public:
    static QString current();
    static QString fromProductVersion(const QString &productVersion);
    // The build number after "+" of the product version; empty when it has none.
    static QString currentBuildNumber();
    static QString buildNumberFromProductVersion(const QString &productVersion);
};

} // namespace core
