/*
 * Declares the selector that pairs the period type switch with the stepper, with accessors to
 * reach either control.
 */
#pragma once

#include "features/features_namespace.h"
#include "features/reporting/domain/reporting_period.h"

#include <QWidget>

#include <functional>

namespace common {
class AppSlidingSegmentedControl;
}

namespace features::assembly_plan {

class AssemblyVyrelPeriodNav;

// Week or month, then the stepper through periods of that kind.
class AssemblyVyrelPeriodSelector : public QWidget {
    Q_OBJECT

public:
    // Taken by value and handed on to the two controls. onSetPeriodType may be left empty, as it
    // is tested before each call; the other three go to the stepper as they are.
    struct Callbacks {
        std::function<void(reporting::ReportingPeriodType)> onSetPeriodType;
        std::function<void()> onPrevious;
        std::function<void()> onNext;
        std::function<void()> onCurrent;
    };

    AssemblyVyrelPeriodSelector(reporting::ReportingPeriodType type, const reporting::ReportingPeriod &period,
                                Callbacks callbacks, QWidget *parent = nullptr);

    common::AppSlidingSegmentedControl *typeSwitch() const { return switch_; }
    AssemblyVyrelPeriodNav *nav() const { return nav_; }

private:
    // Both controls belong to the widget's layout parent, so these pointers are not to be deleted
    // by hand.
    common::AppSlidingSegmentedControl *switch_;
    AssemblyVyrelPeriodNav *nav_;
};

} // namespace features::assembly_plan
