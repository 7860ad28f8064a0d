#pragma once

#include "features/features_namespace.h"
#include "features/reporting/models/reporting_line_series.h"

#include <QStringList>
#include <QWidget>

namespace features::reporting {

// A small line chart: a value grid with compact numbers on the left, the axis labels below, and
// each series as a smoothed line with a dot at every point, filled underneath when asked. The
// range always includes zero, so a flat series lies on the zero line and a loss dips below it.
class ReportingLineChart : public QWidget {
    Q_OBJECT

public:
    ReportingLineChart(QStringList axisLabels, QList<ReportingLineSeries> series, QWidget *parent = nullptr);

    void setData(QStringList axisLabels, QList<ReportingLineSeries> series);
    const QStringList &axisLabels() const { return labels_; }
    const QList<ReportingLineSeries> &series() const { return series_; }

    // Paints the chart onto `painter` over `size`; the widget paints itself the same way.
    void paintChart(QPainter &painter, const QSizeF &size) const;

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QStringList labels_;
    QList<ReportingLineSeries> series_;
};

} // namespace features::reporting
