#pragma once

#include "features/features_namespace.h"
#include "features/reporting/domain/reporting_summary.h"
#include "features/reporting/widgets/reporting_section_card.h"

namespace common { class AppElidedLabel; }

namespace features::reporting {

class ReportingExplodedPieChart;

// How many of the period's offers became orders: a pie of converted and not converted offers
// (an icon when there were no offers) beside "2 / 3 (66,7 %)" and its legend.
class ReportingConversionCard : public ReportingSectionCard {
    Q_OBJECT

public:
    static constexpr int kPieSide = 128;

    ReportingConversionCard(const ReportingSummary &summary, const QString &languageCode, QWidget *parent = nullptr);

    // None when the period had no offers and the icon stands in its place.
    ReportingExplodedPieChart *pie() const { return pie_; }
    QString summaryText() const;

private:
    ReportingExplodedPieChart *pie_ = nullptr;
    AppElidedLabel *summaryLabel_ = nullptr;
};

} // namespace features::reporting
