#pragma once

#include "features/features_namespace.h"
#include "features/reporting/domain/reporting_period.h"

#include <QWidget>

#include <functional>

namespace common {
class AppPeriodNav;
}

namespace features::assembly_plan {

// The plan's period stepper: the shared period navigator with the week or month label, without
// bounds in either direction; a tap on the label goes back to the current period.
class AssemblyVyrelPeriodNav : public QWidget {
    Q_OBJECT

public:
    AssemblyVyrelPeriodNav(const reporting::ReportingPeriod &period, std::function<void()> onPrevious,
                           std::function<void()> onNext, std::function<void()> onCurrent, QWidget *parent = nullptr);

    common::AppPeriodNav *nav() const { return nav_; }

private:
    common::AppPeriodNav *nav_;
};

} // namespace features::assembly_plan
