#pragma once

#include "common/common_namespace.h"

#include <QCoro/QCoroTask>
#include <QWidget>

#include <functional>

class QAbstractScrollArea;
class QVariantAnimation;

namespace common {

// Pull-to-refresh around a scrolling list, with the application's badge: a refresh glyph on a
// small round surface that follows the pull, turns as it grows and spins while the refresh runs.
// A pull counts only when it starts with the list at its top and comes from the user's own drag
// (touch, or the mouse on the desktop); wheel and programmatic scrolling never move the badge.
// On the desktop F5 and refresh() start the same refresh.
class AppRefreshIndicator : public QWidget {
    Q_OBJECT

public:
    enum class Status { none, drag, armed, snap, refresh, done, canceled };
    using RefreshAction = std::function<QCoro::Task<>()>;

    AppRefreshIndicator(RefreshAction onRefresh, QAbstractScrollArea *child,
                        qreal edgeOffset = 0, qreal displacement = 40, QWidget *parent = nullptr);
    ~AppRefreshIndicator() override;

    // Starts a refresh unless one is running.
    void refresh();

    qreal pullDistance() const { return pull_; }
    Status status() const { return status_; }
    bool isRefreshing() const { return refreshing_; }
    qreal pullProgress() const;
    bool badgeVisible() const;
    qreal badgeOpacity() const;
    qreal badgeScale() const;
    // Turns of the badge's glyph (1 = a full turn).
    qreal badgeRotationTurns() const;
    qreal badgeTop() const;
    QAbstractScrollArea *child() const { return child_; }

    static constexpr qreal kArmDistance = 80;
    static constexpr qreal kBadgeSize = 40;
    // Dragging the list past its top pulls the badge at half the pointer's distance, the way an
    // overscrolling list resists.
    static constexpr qreal kPullResistance = 0.5;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    QCoro::Task<> handleRefresh();
    void setPull(qreal distance);
    void setStatus(Status status);
    void layoutBadge();
    bool atTop() const;

    RefreshAction onRefresh_;
    QAbstractScrollArea *child_;
    QWidget *badge_;
    QVariantAnimation *spin_;
    qreal edgeOffset_;
    qreal displacement_;
    qreal pull_ = 0;
    Status status_ = Status::none;
    bool refreshing_ = false;
    bool hapticPlayed_ = false;
    bool dragging_ = false;
    qreal dragStartY_ = 0;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

} // namespace common
