#include "features/reporting/widgets/reporting_views.h"

#include "features/features_namespace.h"

namespace features::reporting {

namespace {

ReportingViews &installed()
{
    static ReportingViews views;
    return views;
}

} // namespace

void ReportingViews::install(ReportingViews views)
{
    installed() = std::move(views);
}

const ReportingViews &ReportingViews::current()
{
    return installed();
}

} // namespace features::reporting
