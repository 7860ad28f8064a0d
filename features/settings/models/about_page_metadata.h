#pragma once

#include "features/features_namespace.h"

#include <QString>

namespace features::settings {

// What the about page shows of the running application.
struct AboutPageMetadata {
    QString version;
    QString buildNumber;
    int year = 0;

    bool operator==(const AboutPageMetadata &) const = default;
};

} // namespace features::settings
