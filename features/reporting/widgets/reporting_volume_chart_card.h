#pragma once

#include "features/features_namespace.h"
#include "features/reporting/domain/reporting_summary.h"
#include "features/reporting/widgets/reporting_section_card.h"

#include <QColor>
#include <QList>

namespace features::reporting {

// Offer and order volume of the period as bars split into stainless and galvanised steel.
class ReportingVolumeChartCard : public ReportingSectionCard {
    Q_OBJECT

public:
    ReportingVolumeChartCard(const ReportingSummary &summary, const QString &languageCode, QWidget *parent = nullptr);

    // One bar's split: the parts present, in order, with their proportional weights.
    struct BarPart {
        double volume = 0;
        int weight = 0;
        QColor color;
    };
    // The weight of a part in its bar: the volume in litres, at least 1.
    static int weightOf(double volume);

    // The rows drawn (labels), none when both totals are zero.
    QStringList rowLabels() const { return rowLabels_; }

private:
    QStringList rowLabels_;
};

} // namespace features::reporting
