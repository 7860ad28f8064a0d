/*
 * Compares versions as three integers from left to right; the first difference decides, so
 * "1.10.0" is later than "1.9.5".
 */
#include "core/utils/app_version_compare.h"

#include <QStringList>

namespace core {

bool AppVersionCompare::isAtLeast(const QString &a, const QString &b)
{
    const std::array<int, 3> left = parseVersionParts(a);
    const std::array<int, 3> right = parseVersionParts(b);
    for (std::size_t i = 0; i < left.size(); ++i) {
        if (left[i] != right[i])
            return left[i] > right[i];
    }
    return true;
}

bool AppVersionCompare::isNewer(const QString &a, const QString &b)
{
    // Later than b means that b does not reach a, so equal versions give false.
    return !isAtLeast(b, a);
}

std::array<int, 3> AppVersionCompare::parseVersionParts(const QString &version)
{
    std::array<int, 3> parts{0, 0, 0};
    QString core = version.trimmed();
    if (core.isEmpty())
        return parts;
    // Suffixes go before the split; otherwise "2.0.0-rc1" would yield the piece "0-rc1", which is
    // not a number.
    core = core.section(QLatin1Char('+'), 0, 0);
    core = core.section(QLatin1Char('-'), 0, 0);
    const QStringList pieces = core.split(QLatin1Char('.'));
    for (int i = 0; i < 3 && i < pieces.size(); ++i) {
        bool ok = false;
        const int value = pieces[i].toInt(&ok);
        parts[std::size_t(i)] = ok ? value : 0;
    }
    return parts;
}

} // namespace core
