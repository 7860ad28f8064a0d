/*
 * Fills in the options of the shared period navigator from a reporting period and wraps the result
 * in a margin-free column. The period is read only during construction, so showing another one
 * means building a new widget.
 */
#include "features/assembly_plan/widgets/assembly_vyrel_period_nav.h"

#include "common/dashboard/app_period_nav.h"
#include "core/localization/label_translation.h"
#include "features/reporting/utils/reporting_period_label.h"

#include <QVBoxLayout>

namespace features::assembly_plan {

AssemblyVyrelPeriodNav::AssemblyVyrelPeriodNav(const reporting::ReportingPeriod &period,
                                               std::function<void()> onPrevious, std::function<void()> onNext,
                                               std::function<void()> onCurrent, QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("assemblyPlanPeriodNav"));
    common::AppPeriodNav::Options options;
    options.label = reporting::ReportingPeriodLabel::primary(period);
    // A period without a secondary label gets an empty caption.
    options.caption = reporting::ReportingPeriodLabel::secondary(period).value_or(QString());
    options.onPrevious = std::move(onPrevious);
    options.onNext = std::move(onNext);
    // The label itself is the button for returning to the current period, so it needs its own
    // spoken label below, next to the two arrow tooltips.
    options.onLabelTap = std::move(onCurrent);
    options.previousTooltip = LabelTranslation::translate(QStringLiteral("assembly_plan_previous_period"));
    options.nextTooltip = LabelTranslation::translate(QStringLiteral("assembly_plan_next_period"));
    options.labelTapLabel = LabelTranslation::translate(QStringLiteral("assembly_plan_go_to_current_period"));
    nav_ = new common::AppPeriodNav(std::move(options));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    // The navigator is made without a parent; adding it to this widget's layout makes it a child,
    // which Qt then deletes along with this widget.
    column->addWidget(nav_);
}

} // namespace features::assembly_plan
