#pragma once

#include "common/common_namespace.h"

#include <QWidget>

class QVariantAnimation;

namespace common {

// One shimmer for every skeleton block below it, so that all of them sweep in phase. The
// animation repeats every 1400 ms from creation until the scope goes away.
class SkeletonShimmerScope : public QWidget {
    Q_OBJECT

public:
    explicit SkeletonShimmerScope(QWidget *child, QWidget *parent = nullptr);

    QVariantAnimation *animation() const { return controller_; }
    // The animation of the nearest scope around `widget`, or null.
    static QVariantAnimation *animationOf(const QWidget *widget);

    static constexpr int kCycleMs = 1400;

private:
    QVariantAnimation *controller_;
};

} // namespace common
