#pragma once

#include "common/common_namespace.h"

#include <QPointer>
#include <QWidget>

#include <optional>

class QVariantAnimation;

namespace common {

// A placeholder block that shimmers while data loads: the base colour with a lighter band
// sweeping from left to right. Inside a SkeletonShimmerScope it follows the scope's animation;
// alone it runs one of its own, made once and kept for the block's life.
class GradientSkeletonBlock : public QWidget {
    Q_OBJECT

public:
    // No width: as wide as the parent allows. `widthFraction` sizes the block as a share of
    // the parent's width instead (skeleton lines).
    GradientSkeletonBlock(std::optional<qreal> width, qreal height,
                          std::optional<qreal> radius = std::nullopt, QWidget *parent = nullptr);

    qreal radius() const;
    QVariantAnimation *resolveAnimation();
    bool ownsAnimation() const { return own_ != nullptr; }

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    std::optional<qreal> width_;
    qreal height_;
    std::optional<qreal> radius_;
    QVariantAnimation *own_ = nullptr;
    QPointer<QVariantAnimation> connected_;
};

} // namespace common
