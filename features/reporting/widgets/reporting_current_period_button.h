#pragma once

#include "features/features_namespace.h"
#include "features/reporting/domain/reporting_period.h"

#include <QWidget>

#include <functional>

namespace common { class AppSecondaryButton; }

namespace features::reporting {

// "This month" / "This week" in the page header. On the current period it keeps its place but
// is not there: invisible, untouchable and unseen by assistive technology.
class ReportingCurrentPeriodButton : public QWidget {
    Q_OBJECT

public:
    ReportingCurrentPeriodButton(ReportingPeriodType type, const ReportingPeriod &shown, std::function<void()> onPressed,
                                 QWidget *parent = nullptr);

    void setPeriod(ReportingPeriodType type, const ReportingPeriod &shown);
    // Whether the button is there to press.
    bool isActive() const;
    AppSecondaryButton *button() const { return button_; }

private:
    AppSecondaryButton *button_;
};

} // namespace features::reporting
