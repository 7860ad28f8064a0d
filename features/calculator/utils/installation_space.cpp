/*
 * Adds working room to a tank's outer size in centimetres and gives the space needed in metres.
 */
#include "features/calculator/utils/installation_space.h"

#include <cmath>

namespace features::calculator {

namespace {

// Room above the roof for the lid and the inlet fittings.
constexpr double kHeadRoomM = 0.5;

} // namespace

double InstallationSpace::sideClearanceM(int layerCount)
{
    return layerCount > 2 ? 0.8 : 0.5;
}

double InstallationSpace::spaceM(double sizeCm, double extraM)
{
    // Rounding to whole centimetres first keeps floating-point noise from lifting an exact size a
    // step: 300 cm plus 1 m stays 4.0, while 316 cm in all becomes 3.2.
    const double cm = std::round((sizeCm / 100.0 + extraM) * 100.0);
    return std::ceil(cm / 10.0) * 10.0 / 100.0;
}

InstallationSpace InstallationSpace::of(double lengthCm, double widthCm, double heightCm, int layerCount)
{
    // Both sides count, so three layers add 1.6 m to length and width; the head room is added
    // once.
    const double sides = 2 * sideClearanceM(layerCount);
    return {spaceM(lengthCm, sides), spaceM(widthCm, sides), spaceM(heightCm, kHeadRoomM)};
}

QString InstallationSpace::formatDim(const QString &languageCode, double metres)
{
    QString text = QString::number(metres, 'f', 2);
    if (languageCode == QLatin1String("tr") || languageCode == QLatin1String("de"))
        text.replace(QLatin1Char('.'), QLatin1Char(','));
    return text + QStringLiteral(" m");
}

} // namespace features::calculator
