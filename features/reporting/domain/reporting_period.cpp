/*
 * Looks up a label placeholder by name; the first match wins, an unknown name gives a null string.
 */
#include "features/reporting/domain/reporting_period.h"

namespace features::reporting {

QString ReportingPeriod::labelArg(const QString &name) const
{
    for (const auto &[argName, value] : labelArgs) {
        if (argName == name)
            return value;
    }
    return {};
}

} // namespace features::reporting
