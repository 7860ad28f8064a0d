#pragma once

#include "features/features_namespace.h"

#include <QDateTime>
#include <QString>

namespace features::offers {

// The date and time of an offer's timestamps on detail screens: "07/03/2025 14:05" in English,
// "03.07.2025 14:05" otherwise, in the device's time zone.
QString formatOfferDateTime(const QDateTime &dateTime, const QString &languageCode);

} // namespace features::offers
