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

} // namespace core
