/*
 * Slides a full page in from the right edge and back out again. Both motions feed applyProgress,
 * which stores progress_ and turns it into a horizontal offset. A resize or an exit begun during
 * the entry therefore carries on from the page's current place.
 */
#include "ui/navigation/app_page_route.h"
#include "ui/ui_namespace.h"

#include "ui/application/app_error_handler.h"

#include <QVariantAnimation>
#include <QWidget>

namespace ui {

AppPageRoute::AppPageRoute(Builder builder, QObject *parent)
    : AppRoute(Kind::page, parent)
    , builder_(std::move(builder))
{
}

QWidget *AppPageRoute::createWidget(QWidget *navigatorWidget)
{
    // A page that fails to build says so in its place; the error goes to the error dialog.
    QWidget *page = AppErrorHandler::buildOrFallback(builder_ ? builder_ : Builder([] { return new QWidget; }),
                                                     navigatorWidget);
    page->setParent(navigatorWidget);
    page->setAutoFillBackground(false);
    return page;
}

bool AppPageRoute::barrierDismissible() const
{
    // An unset property reads as false, so a page that never sets it can be left.
    return !(widget() && widget()->property(kHoldsBackNavigationProperty).toBool());
}

void AppPageRoute::layout(const QSize &area)
{
    if (!widget())
        return;
    widget()->resize(area);
    applyProgress(progress_);
}

void AppPageRoute::applyProgress(qreal progress)
{
    progress_ = progress;
    // At width 800, progress 0.25 puts the page at x = 600 and progress 1 at x = 0.
    if (QWidget *w = widget())
        w->move(qRound((1 - progress) * w->width()), 0);
}

void AppPageRoute::animateIn(bool animated)
{
    if (!animated) {
        applyProgress(1);
        return;
    }
    motion_ = new QVariantAnimation(this);
    motion_->setStartValue(0.0);
    motion_->setEndValue(1.0);
    motion_->setDuration(enterMs);
    motion_->setEasingCurve(QEasingCurve::OutCubic);
    connect(motion_, &QVariantAnimation::valueChanged, this,
            [this](const QVariant &v) { applyProgress(v.toReal()); });
    // progress_ starts at 1, so without this the page could show in its final place before the
    // slide.
    applyProgress(0);
    motion_->start(QAbstractAnimation::DeleteWhenStopped);
}

void AppPageRoute::animateOut(bool animated, std::function<void()> done)
{
    // The entry has to stop first, or both motions would move the page at once.
    if (motion_)
        motion_->stop();
    // On this path done runs before animateOut returns.
    if (!animated || !widget()) {
        done();
        return;
    }
    auto *motion = new QVariantAnimation(this);
    motion->setStartValue(progress_);
    motion->setEndValue(0.0);
    motion->setDuration(exitMs);
    motion->setEasingCurve(QEasingCurve::InCubic);
    connect(motion, &QVariantAnimation::valueChanged, this,
            [this](const QVariant &v) { applyProgress(v.toReal()); });
    connect(motion, &QVariantAnimation::finished, this, [done = std::move(done)] { done(); });
    motion->start(QAbstractAnimation::DeleteWhenStopped);
}

} // namespace ui
