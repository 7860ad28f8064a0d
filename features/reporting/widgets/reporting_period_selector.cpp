/*
 * Puts a week or month switch above a previous and next navigator. User actions leave through the
 * callbacks given at construction; nothing here changes the period by itself. The owner answers by
 * calling setPeriod, which brings the switch, the label and the next button in line with the new
 * period.
 */
#include "features/reporting/widgets/reporting_period_selector.h"

#include "common/dashboard/app_period_nav.h"
#include "common/selection/app_sliding_segmented_control.h"
#include "core/localization/label_translation.h"
#include "features/features_namespace.h"
#include "features/reporting/controllers/reporting_controller.h"
#include "features/reporting/utils/reporting_period_label.h"

#include <QVBoxLayout>

namespace features::reporting {

namespace {

AppSlidingSegmentedControl::Segments typeSegments()
{
    // The type travels as an int inside a QVariant. The selected value and setPeriod use the same
    // conversion, and onChanged turns it back.
    return {{QVariant(int(ReportingPeriodType::week)), LabelTranslation::translate(QStringLiteral("reporting_period_week"))},
            {QVariant(int(ReportingPeriodType::month)), LabelTranslation::translate(QStringLiteral("reporting_period_month"))}};
}

} // namespace

bool ReportingPeriodSelector::canGoNext(const ReportingPeriod &period)
{
    // The comparison is strict, so the current period and any that starts later give false. Last
    // week starts before this week and gives true. The period's own type decides which current
    // period it is measured against.
    return period.start < ReportingController::currentPeriod(period.type).start;
}

ReportingPeriodSelector::ReportingPeriodSelector(ReportingPeriodType type, const ReportingPeriod &period,
                                                 Actions actions, QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("reportingPeriodSelector"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);

    AppSlidingSegmentedControl::Options segments;
    segments.selected = QVariant(int(type));
    segments.segments = typeSegments();
    // Captures just the one callback, not the whole Actions. It is tested before use because
    // calling an empty std::function throws.
    segments.onChanged = [onTypeChanged = actions.onTypeChanged](const QVariant &value) {
        if (onTypeChanged)
            onTypeChanged(ReportingPeriodType(value.toInt()));
    };
    typeControl_ = new AppSlidingSegmentedControl(segments);
    typeControl_->setObjectName(QStringLiteral("reportingPeriodType"));
    column->addWidget(typeControl_);

    AppPeriodNav::Options nav;
    nav.label = ReportingPeriodLabel::primary(period);
    nav.caption = ReportingPeriodLabel::secondary(period).value_or(QString());
    nav.onPrevious = actions.onPrevious;
    nav.onNext = actions.onNext;
    // There is no lower limit: stepping back stays possible from every period.
    nav.previousEnabled = true;
    nav.nextEnabled = canGoNext(period);
    nav.previousTooltip = LabelTranslation::translate(QStringLiteral("reporting_previous_period"));
    nav.nextTooltip = LabelTranslation::translate(QStringLiteral("reporting_next_period"));
    navigator_ = new AppPeriodNav(nav);
    navigator_->setObjectName(QStringLiteral("reportingPeriodNav"));
    column->addWidget(navigator_);
}

// Updates the existing controls in place, so the callbacks from construction stay connected. The
// switch follows type while the next button follows period.type, so the two arguments should
// agree.
void ReportingPeriodSelector::setPeriod(ReportingPeriodType type, const ReportingPeriod &period)
{
    typeControl_->setSelected(QVariant(int(type)));
    navigator_->setLabel(ReportingPeriodLabel::primary(period), ReportingPeriodLabel::secondary(period).value_or(QString()));
    navigator_->setNextEnabled(canGoNext(period));
}

} // namespace features::reporting
