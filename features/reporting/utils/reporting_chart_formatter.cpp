/*
 * Makes a period's short axis label from its key or from its translated month name.
 */
#include "features/reporting/utils/reporting_chart_formatter.h"

#include "core/localization/label_translation.h"
#include "features/features_namespace.h"

namespace features::reporting {

QString ReportingChartFormatter::periodLabel(const ReportingPeriod &period)
{
    if (period.type == ReportingPeriodType::week) {
        // For a key such as 2025-W07 the marker is at 4, so the text from 6 on, 07, is kept. A key
        // without the marker is shown whole.
        const qsizetype at = period.key.indexOf(QStringLiteral("-W"));
        const QString number = at < 0 ? period.key : period.key.mid(at + 2);
        return LabelTranslation::translate(QStringLiteral("reporting_chart_week_abbreviation")) + number;
    }
    const QString monthKey = period.labelArg(QStringLiteral("month"));
    // Without a month name the key itself is the label, 2025-09 becoming "2025 09".
    if (monthKey.isEmpty()) {
        QString key = period.key;
        return key.replace(QLatin1Char('-'), QLatin1Char(' '));
    }
    const QString name = LabelTranslation::translate(monthKey);
    return name.size() <= 3 ? name : name.left(3);
}

} // namespace features::reporting
