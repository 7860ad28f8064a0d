#pragma once

#include "common/common_namespace.h"

#include <QList>
#include <QMargins>
#include <QPair>
#include <QVariant>
#include <QWidget>

#include <functional>
#include <optional>

namespace common {

class SpringDriver;

// A segmented selector whose selection thumb slides between the segments and can be dragged.
// Controlled: it shows the selected value it is given and reports a choice through `onChanged`;
// while the user drags, the highlight follows the thumb and the choice is reported once, at the
// end. A selected value that matches no segment shows the first one.
class AppSlidingSegmentedControl : public QWidget {
    Q_OBJECT

public:
    using Segments = QList<QPair<QVariant, QString>>;

    struct Options {
        QVariant selected;
        std::function<void(const QVariant &)> onChanged;
        Segments segments;
        bool compact = false;
        std::optional<qreal> segmentWidth;
        std::optional<QMargins> segmentInset;
        std::optional<QMarginsF> trackInset;
    };

    explicit AppSlidingSegmentedControl(Options options, QWidget *parent = nullptr);

    // The caller's new selection or segments.
    void setSelected(const QVariant &selected);
    void setSegments(const Segments &segments);

    int selectedIndex() const { return selectedIndex_; }
    int highlightedIndex() const { return highlightedIndex_; }
    qreal thumbWidth() const;
    qreal thumbPosition() const { return thumbX_; }
    bool isDragging() const { return dragging_; }
    QMarginsF trackInset() const;
    QRectF segmentRect(int index) const;

    // Where a drag released at `position` with `velocity` (px/s) lands.
    static int releaseIndex(qreal position, qreal velocity, qreal thumbWidth, int count);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

    static constexpr int kHeight = 44;

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    void selectIndex(int index, bool reanimate);
    void animateThumbTo(qreal x, qreal velocity = 0);
    void syncFromWidget(bool animate);
    qreal trackWidth() const;
    qreal maxThumb() const;
    int indexAt(qreal x) const;

    Options options_;
    SpringDriver *spring_;
    qreal storedTrackWidth_ = 0;
    int selectedIndex_ = 0;
    int highlightedIndex_ = 0;
    qreal thumbX_ = 0;
    bool dragging_ = false;
    bool pressed_ = false;
    qreal pressX_ = 0;
    qreal lastX_ = 0;
    qint64 lastMoveMs_ = 0;
    qreal velocity_ = 0;
};

} // namespace common
