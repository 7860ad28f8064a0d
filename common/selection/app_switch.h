#pragma once

#include "common/common_namespace.h"

#include <QWidget>

#include <functional>

namespace common {

class SpringDriver;

// The drawn stadium switch, 58 x 28 px. It is controlled: it shows the value it is given and
// asks for a change through `onChanged`; a change the caller does not take springs back. The
// thumb can be tapped, dragged or toggled with Space or Enter. Without a change action it is
// drawn at half opacity and ignores input.
class AppSwitch : public QWidget {
    Q_OBJECT

public:
    AppSwitch(bool value, std::function<void(bool)> onChanged, QWidget *parent = nullptr);

    // The caller's value (after it accepted or refused a change).
    void setValue(bool value);
    bool value() const { return value_; }
    void setOnChanged(std::function<void(bool)> onChanged);
    bool isInteractive() const { return static_cast<bool>(onChanged_); }

    // Offset of the thumb from the left end of its travel: 0 off, 20 on.
    qreal thumbOffset() const { return offset_; }
    bool isPressed() const { return pressed_; }
    bool isAnimating() const;

    QSize sizeHint() const override { return QSize(58, 28); }

    static constexpr qreal kTravel = 20;

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    void toggle();
    void snapThumbToValue();
    void animateToTarget(qreal velocity = 0);
    void setPressed(bool pressed);
    qreal target() const { return value_ ? kTravel : 0; }

    bool value_;
    std::function<void(bool)> onChanged_;
    qreal offset_;
    bool pressed_ = false;
    bool dragging_ = false;
    qreal pressX_ = 0;
    qreal lastX_ = 0;
    qint64 lastMoveMs_ = 0;
    qreal velocity_ = 0;
    SpringDriver *spring_;
};

} // namespace common
