/*
 * Builds the reporting tab's two icons from fixed glyph code points, as a new value on every call.
 */
#include "features/reporting/constants/reporting_constants.h"

#include "features/features_namespace.h"

namespace features::reporting {

AppIconData ReportingConstants::reportsIcon()
{
    return AppIconData::duziva(0xE0EE);
}

AppIconData ReportingConstants::calendarIcon()
{
    return AppIconData::duziva(0xE935);
}

} // namespace features::reporting
