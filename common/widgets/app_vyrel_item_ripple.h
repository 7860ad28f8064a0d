#pragma once

#include "common/common_namespace.h"

#include <QPointF>
#include <QWidget>

class QVariantAnimation;

namespace common {

// Wraps a list row with the feedback of the application's lists: an ink ripple that grows from
// where the pointer went down and a soft hover highlight. It only watches the pointer: the row
// beneath still handles its own presses. Moving more than 18 px after going down (a scroll or a
// drag) cancels the ripple. The corners follow the row's place in its group.
class AppVyrelItemRipple : public QWidget {
    Q_OBJECT

public:
    explicit AppVyrelItemRipple(QWidget *content, QWidget *parent = nullptr);

    QWidget *content() const { return content_; }
    // First and last rows of a group get 18 px corners on their outer side.
    void setGroupPosition(bool first, bool last);
    qreal topRadius() const;
    qreal bottomRadius() const;

    bool hasRipple() const { return rippleActive_; }
    bool isHovered() const { return hovered_; }
    qreal hoverValue() const;

    static constexpr qreal kCancelDistance = 18;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void hideEvent(QHideEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void childEvent(QChildEvent *event) override;

private:
    friend class RippleLayer;
    void watch(QObject *object);
    void startRipple(const QPointF &position);
    void confirmRipple();
    void cancelRipple();
    void startHoverHighlight();
    void endHoverHighlight();

    QWidget *content_;
    QWidget *layer_ = nullptr;
    QVariantAnimation *hover_;
    QVariantAnimation *ripple_;
    bool rippleActive_ = false;
    bool rippleConfirmed_ = false;
    bool pointerDown_ = false;
    QPointF downPosition_;
    bool hovered_ = false;
    bool first_ = false;
    bool last_ = false;
};

} // namespace common
