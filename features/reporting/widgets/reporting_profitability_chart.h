#pragma once

#include "features/features_namespace.h"
#include "features/reporting/models/reporting_display_settings.h"
#include "features/reporting/domain/reporting_profitability_stats.h"

#include <QColor>
#include <QList>
#include <QWidget>

namespace features::reporting {

// Revenue, cost and profit (or loss) as three bars against the largest of them, in the display
// currency. Revenue counts every approved order and profit only those with costs, so the third
// bar is not always the first minus the second. Nothing when an amount cannot be converted.
class ReportingProfitabilityChart : public QWidget {
    Q_OBJECT

public:
    struct Bar {
        QString labelKey;
        double value = 0;
        // |value| over the largest magnitude; 0 when all are 0.
        double fraction = 0;
        QColor color;
        QString valueText;
    };

    ReportingProfitabilityChart(const ReportingProfitabilityStats &stats, const ReportingDisplaySettings &display,
                                QWidget *parent = nullptr);

    // The bars of `stats` in the display currency; none when a conversion fails.
    static QList<Bar> barsFor(const ReportingProfitabilityStats &stats, const ReportingDisplaySettings &display);

    const QList<Bar> &bars() const { return bars_; }

private:
    QList<Bar> bars_;
};

} // namespace features::reporting
