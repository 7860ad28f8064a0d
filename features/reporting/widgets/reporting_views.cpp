/*
 * Holds the one shared set of installed view factories, which install() replaces as a whole and
 * current() exposes by reference.
 */
#include "features/reporting/widgets/reporting_views.h"

#include "features/features_namespace.h"
#include "core/startup/hook_audit.h"

namespace features::reporting {

namespace {

ReportingViews &installed()
{
    // A function-local static is constructed on first use, so it is ready even for code that runs
    // during static initialisation.
    static ReportingViews views;
    return views;
}

const core::HookAudit::Registration reportingViewsAudit("ReportingViews", [](core::HookAudit::Sheet &sheet) {
    sheet.coversStruct<ReportingViews>();
    sheet.hook("currencyToggle", installed().currencyToggle);
});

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
