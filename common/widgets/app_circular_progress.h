#pragma once

#include "common/common_namespace.h"

#include <QColor>
#include <QWidget>

class QVariantAnimation;

namespace common {

// The kit's circular progress indicator: a spinning arc in a square box of the given side.
class AppCircularProgress : public QWidget {
    Q_OBJECT

public:
    AppCircularProgress(qreal size, const QColor &color, QWidget *parent = nullptr);

    void setColor(const QColor &color);
    QColor color() const { return color_; }
    qreal indicatorSize() const { return size_; }
    bool isSpinning() const;

protected:
    void paintEvent(QPaintEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    qreal size_;
    QColor color_;
    QVariantAnimation *rotation_;
};

} // namespace common
