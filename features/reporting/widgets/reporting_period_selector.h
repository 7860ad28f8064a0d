#pragma once

#include "features/features_namespace.h"
#include "features/reporting/domain/reporting_period.h"

#include <QWidget>

#include <functional>

namespace common {
class AppPeriodNav;
class AppSlidingSegmentedControl;
} // namespace common

namespace features::reporting {

// Week or month, and the steps through periods of that type. The user never steps past the
// present: next is off on the current period.
class ReportingPeriodSelector : public QWidget {
    Q_OBJECT

public:
    struct Actions {
        std::function<void(ReportingPeriodType)> onTypeChanged;
        std::function<void()> onPrevious;
        std::function<void()> onNext;
    };

    ReportingPeriodSelector(ReportingPeriodType type, const ReportingPeriod &period, Actions actions,
                            QWidget *parent = nullptr);

    // Another period or type on screen.
    void setPeriod(ReportingPeriodType type, const ReportingPeriod &period);

    // Whether the period lies before the current period of its type.
    static bool canGoNext(const ReportingPeriod &period);

    AppSlidingSegmentedControl *typeControl() const { return typeControl_; }
    AppPeriodNav *navigator() const { return navigator_; }

private:
    AppSlidingSegmentedControl *typeControl_;
    AppPeriodNav *navigator_;
};

} // namespace features::reporting
