/*
 * Splits the product version at its first "+" into version and build number, so "1.4.0+27" gives
 * "1.4.0" and "27".
 */
#include "core/utils/app_version.h"

#include <QCoreApplication>

namespace core {

QString AppVersion::current()
{
    return fromProductVersion(QCoreApplication::applicationVersion());
}

QString AppVersion::fromProductVersion(const QString &productVersion)
{
    const qsizetype plus = productVersion.indexOf(QLatin1Char('+'));
    return (plus < 0 ? productVersion : productVersion.left(plus)).trimmed();
}

QString AppVersion::currentBuildNumber()
{
    return buildNumberFromProductVersion(QCoreApplication::applicationVersion());
}

QString AppVersion::buildNumberFromProductVersion(const QString &productVersion)
{
    const qsizetype plus = productVersion.indexOf(QLatin1Char('+'));
    // Without a "+", the build number is empty, whereas fromProductVersion returns the whole
    // trimmed text.
    return plus < 0 ? QString() : productVersion.mid(plus + 1).trimmed();
}

} // namespace core
