/*
 * Offers a way back to the present while another period is on screen. The constructor builds one
 * secondary button and ends in setPeriod, which picks the week or month label and compares the
 * shown period's key with the current period's key. isActive reads back the button's hidden flag,
 * so the result of that comparison is not stored anywhere else.
 */
#include "features/reporting/widgets/reporting_current_period_button.h"

#include "common/widgets/app_secondary_button.h"
#include "features/features_namespace.h"
#include "features/reporting/constants/reporting_constants.h"
#include "features/reporting/controllers/reporting_controller.h"

#include <QHBoxLayout>

namespace features::reporting {

namespace {

constexpr qreal kButtonHeight = 34;

QString labelKeyFor(ReportingPeriodType type)
{
    return type == ReportingPeriodType::month ? QStringLiteral("reporting_go_to_this_month")
                                              : QStringLiteral("reporting_go_to_this_week");
}

} // namespace

ReportingCurrentPeriodButton::ReportingCurrentPeriodButton(ReportingPeriodType type, const ReportingPeriod &shown,
                                                           std::function<void()> onPressed, QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("reportingCurrentPeriodButton"));
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    button_ = new AppSecondaryButton(std::move(onPressed), QString(), ReportingConstants::calendarIcon(), false, false,
                                     kButtonHeight);
    // sizePolicy() returns a copy, so the changed policy has to be set back on the button to
    // count.
    QSizePolicy policy = button_->sizePolicy();
    policy.setRetainSizeWhenHidden(true);
    button_->setSizePolicy(policy);
    row->addWidget(button_);
    setPeriod(type, shown);
}

void ReportingCurrentPeriodButton::setPeriod(ReportingPeriodType type, const ReportingPeriod &shown)
{
    button_->setLabelKey(labelKeyFor(type));
    // A hidden widget takes no input and is left out of the accessibility tree; it keeps its
    // room so the header does not jump.
    button_->setVisible(ReportingController::currentPeriod(type).key != shown.key);
}

bool ReportingCurrentPeriodButton::isActive() const
{
    // isHidden is the button's own flag. isVisible would also be false while a parent is not yet
    // shown.
    return !button_->isHidden();
}

} // namespace features::reporting
