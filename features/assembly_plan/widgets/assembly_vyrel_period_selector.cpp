/*
 * Stacks a week/month switch above the period stepper and connects both to the caller's callbacks.
 * Neither control changes the other here: a choice on the switch is only reported, and the caller
 * decides what to show next.
 */
#include "features/assembly_plan/widgets/assembly_vyrel_period_selector.h"

#include "common/selection/app_sliding_segmented_control.h"
#include "core/localization/label_translation.h"
#include "features/assembly_plan/widgets/assembly_vyrel_period_nav.h"

#include <QVBoxLayout>

namespace features::assembly_plan {

AssemblyVyrelPeriodSelector::AssemblyVyrelPeriodSelector(reporting::ReportingPeriodType type,
                                                         const reporting::ReportingPeriod &period, Callbacks callbacks,
                                                         QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("assemblyPlanPeriodSelector"));
    common::AppSlidingSegmentedControl::Options options;
    // The enum's integer value serves as the segment's key, so the selected key, the segment keys
    // and the cast back in onChanged must all use the same type.
    options.selected = static_cast<int>(type);
    options.segments = {
        {static_cast<int>(reporting::ReportingPeriodType::week), LabelTranslation::translate(QStringLiteral("reporting_period_week"))},
        {static_cast<int>(reporting::ReportingPeriodType::month), LabelTranslation::translate(QStringLiteral("reporting_period_month"))},
    };
    // The callback is copied into the lambda and tested before use, because calling an empty
    // std::function throws.
    options.onChanged = [set = callbacks.onSetPeriodType](const QVariant &value) {
        if (set)
            set(static_cast<reporting::ReportingPeriodType>(value.toInt()));
    };
    switch_ = new common::AppSlidingSegmentedControl(std::move(options));
    switch_->setObjectName(QStringLiteral("assemblyPlanPeriodTypeSwitch"));
    // The remaining callbacks are moved out, so they must not be read from `callbacks` after this.
    nav_ = new AssemblyVyrelPeriodNav(period, std::move(callbacks.onPrevious), std::move(callbacks.onNext),
                                      std::move(callbacks.onCurrent));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);
    column->addWidget(switch_);
    column->addWidget(nav_);
}

} // namespace features::assembly_plan
