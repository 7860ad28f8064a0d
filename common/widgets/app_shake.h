#pragma once

#include "common/common_namespace.h"

#include <QCoroTask>
#include <QWidget>

class QVariantAnimation;

namespace common {

// Shakes its child sideways (right, left, right, left by 6 px in 420 ms) to say "this input is
// not valid", together with the error haptic burst.
class AppShake : public QWidget {
    Q_OBJECT

public:
    static constexpr int durationMs = 420;
    static constexpr qreal amplitude = 6;

    explicit AppShake(QWidget *child, QWidget *parent = nullptr);

    // The nearest AppShake that holds `widget`, or null.
    static AppShake *maybeOf(QWidget *widget);
    // The horizontal offset at `t` in 0..1 of the shake.
    static qreal offsetAt(qreal t);

    // Restarts the shake from its beginning; completes when it ends.
    QCoro::Task<> shake();
    qreal currentOffset() const { return offset_; }
    bool isShaking() const;

Q_SIGNALS:
    void shakeFinished();

private:
    QWidget *child_;
    QVariantAnimation *controller_ = nullptr;
    qreal offset_ = 0;
};

} // namespace common
