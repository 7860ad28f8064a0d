#pragma once

#include "features/features_namespace.h"
#include "features/reporting/models/reporting_legend_entry.h"

#include <QList>
#include <QWidget>

#include <optional>

namespace features::reporting {

class ReportingClampedText;

// The colour dots and labels under or beside a chart: flowing like words (labels up to two
// lines), or in rows of a fixed number of equal columns (labels up to four lines).
class ReportingChartLegend : public QWidget {
    Q_OBJECT

public:
    static constexpr int kSpacing = 12;

    explicit ReportingChartLegend(QList<ReportingLegendEntry> entries, std::optional<int> columns = std::nullopt,
                                  QWidget *parent = nullptr);

    const QList<ReportingLegendEntry> &entries() const { return entries_; }
    QList<ReportingClampedText *> labels() const { return labels_; }

private:
    QList<ReportingLegendEntry> entries_;
    QList<ReportingClampedText *> labels_;
};

} // namespace features::reporting
