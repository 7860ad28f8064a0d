#pragma once

#include "common/common_namespace.h"

#include <QWidget>

#include <functional>

class QVariantAnimation;

namespace common {

// Shrinks its child to 93 % while pressed and springs back on release; a tap plays the counter
// click and then runs the current tap action.
class AppPressScale : public QWidget {
    Q_OBJECT

public:
    static constexpr qreal pressedScale = 0.93;

    AppPressScale(QWidget *child, std::function<void()> onTap, bool enabled = true,
                  QWidget *parent = nullptr);

    void setOnTap(std::function<void()> onTap) { onTap_ = std::move(onTap); }
    void setScaleEnabled(bool enabled);
    bool isPressed() const { return pressed_; }
    qreal currentScale() const { return scale_; }

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    bool event(QEvent *event) override;

private:
    void setPressed(bool pressed);
    void handleTap();

    QWidget *child_;
    std::function<void()> onTap_;
    bool enabled_;
    bool pressed_ = false;
    qreal scale_ = 1.0;
    QVariantAnimation *animation_;
};

} // namespace common
