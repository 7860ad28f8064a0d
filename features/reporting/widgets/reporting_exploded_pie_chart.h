#pragma once

#include "features/features_namespace.h"
#include "features/reporting/models/reporting_pie_slice.h"

#include <QList>
#include <QWidget>

namespace features::reporting {

// A pie whose sectors stand slightly apart: each is pushed out from the centre along its middle
// by the explode factor of the radius. Slices of zero or less take no room; with none left the
// chart is empty.
class ReportingExplodedPieChart : public QWidget {
    Q_OBJECT

public:
    static constexpr double kDefaultExplodeFactor = 0.03;

    explicit ReportingExplodedPieChart(QList<ReportingPieSlice> slices, double explodeFactor = kDefaultExplodeFactor,
                                       QWidget *parent = nullptr);

    void setSlices(QList<ReportingPieSlice> slices);
    const QList<ReportingPieSlice> &slices() const { return slices_; }

    void paintChart(QPainter &painter, const QSizeF &size) const;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QList<ReportingPieSlice> slices_;
    double explodeFactor_;
};

} // namespace features::reporting
