#pragma once

#include "features/features_namespace.h"

#include <QWidget>

namespace features::assembly_plan {

// The key under the week strip and the month grid: available, weekend, scheduled and closed,
// each a small square in its colours before its name.
class AssemblyVyrelCalendarLegend : public QWidget {
    Q_OBJECT

public:
    explicit AssemblyVyrelCalendarLegend(QWidget *parent = nullptr);

    // The four labels in their order, in the current language.
    static QStringList labels();

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    // Where each swatch and its label go at `width`, wrapping to a new line when a row is full.
    QList<QRectF> layoutEntries(qreal width, qreal *height) const;
};

} // namespace features::assembly_plan
