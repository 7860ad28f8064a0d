/*
 * Keeps a glass bar stacked over a body widget and both in step with the bar's height and
 * visibility. Measuring the bar content yields the extent, which is limited to the host's height
 * and then turned into the body's geometry and insets and the bar's position. Resizes, layout
 * requests from the bar content and animation steps all end in the same relayout. The requested
 * state changes at once, while the visibility value follows it during the animation.
 */
#include "ui/glass/app_glass_overlay_host.h"
#include "ui/ui_namespace.h"

#include "ui/glass/app_glass_chrome.h"
#include "ui/glass/app_view_insets.h"
#include "ui/shell/scroll_notification_event.h"

#include <QEasingCurve>
#include <QEvent>
#include <QVariantAnimation>

namespace ui {

AppGlassOverlayHost::AppGlassOverlayHost(AppGlassEdge edge, QWidget *barContent,
                                         QWidget *body, std::optional<qreal> fallbackExtent,
                                         AppGlassInsetMode insetMode, bool visible,
                                         QWidget *parent)
    : QWidget(parent)
    , edge_(edge)
    , insetMode_(insetMode)
    , fallbackExtent_(fallbackExtent)
    , body_(body)
    , barContent_(barContent)
    , chrome_(new AppGlassChrome(edge, barContent))
    , controller_(new QVariantAnimation(this))
    , visible_(visible)
    , visibility_(visible ? 1 : 0)
{
    body_->setParent(this);
    body_->show();
    chrome_->setParent(this);
    chrome_->setBackdrop(body_);
    chrome_->show();
    chrome_->raise();
    // Changes in the bar content's size hint arrive as layout requests to that widget, so the host
    // has to watch it.
    if (barContent_)
        barContent_->installEventFilter(this);
    controller_->setDuration(visibilityMs);
    controller_->setStartValue(0.0);
    controller_->setEndValue(1.0);
    connect(controller_, &QVariantAnimation::valueChanged, this, [this](const QVariant &v) {
        // Ease-out cubic both ways: the bar leaves and arrives quickly and settles gently.
        const qreal t = v.toReal();
        static const QEasingCurve curve(QEasingCurve::OutCubic);
        setVisibility(controller_->direction() == QAbstractAnimation::Forward
                          ? curve.valueForProgress(t)
                          : 1 - curve.valueForProgress(1 - t));
    });
    measure();
}

qreal AppGlassOverlayHost::extent() const
{
    if (measured_)
        return *measured_;
    if (fallbackExtent_)
        return *fallbackExtent_;
    // Desktop windows have no system padding: the fallback is the bar's usual height alone.
    return edge_ == AppGlassEdge::top ? topFallback : bottomFallback;
}

qreal AppGlassOverlayHost::coveredExtentFor(qreal extent, qreal windowHeight)
{
    // A host without a height yet puts no limit on the bar. Otherwise the window is the limit: an
    // extent of 56 gives 40 in a window 40 high, and 56 in one of height 0.
    if (windowHeight <= 0)
        return qBound<qreal>(0, extent, extent);
    return qBound<qreal>(0, extent, windowHeight);
}

qreal AppGlassOverlayHost::coveredExtent() const
{
    return coveredExtentFor(extent(), height());
}

QRect AppGlassOverlayHost::barGeometry() const
{
    const qreal c = coveredExtent();
    // The distance the bar has slid out. With 56 covered and visibility 0.25 it is 42, so a top
    // bar sits at y = -42; a bottom bar moves down instead.
    const qreal shift = c * (1 - qBound<qreal>(0, visibility_, 1));
    const int h = qRound(extent());
    if (edge_ == AppGlassEdge::top)
        return QRect(0, qRound(-shift), width(), h);
    return QRect(0, qRound(height() - c + shift), width(), h);
}

void AppGlassOverlayHost::setBarVisible(bool visible, bool animate)
{
    // Compares with the requested state, not the current position, so repeating a request does not
    // restart a running slide.
    if (visible == visible_)
        return;
    visible_ = visible;
    if (animate) {
        controller_->stop();
        controller_->setDirection(visible ? QAbstractAnimation::Forward
                                          : QAbstractAnimation::Backward);
        // Resume from where the bar is now.
        const qreal v = visibility_;
        // Starting rewinds to the first or last frame and can overwrite visibility_ through
        // valueChanged, so the value is read before this call and the time is set after it.
        controller_->start();
        controller_->setCurrentTime(qRound((visible ? v : v) * visibilityMs));
    } else {
        // A slide still running would overwrite the jump with its next step.
        controller_->stop();
        setVisibility(visible ? 1 : 0);
    }
}

void AppGlassOverlayHost::setVisibility(qreal v)
{
    visibility_ = v;
    // A bar that is almost gone no longer takes pointer input.
    chrome_->setAttribute(Qt::WA_TransparentForMouseEvents, v < 0.02);
    relayout();
}

void AppGlassOverlayHost::measure()
{
    if (!barContent_)
        return;
    // Content that wraps has a height that depends on the width; before there is a width, the size
    // hint has to do.
    const int h = barContent_->hasHeightForWidth() && width() > 0
                      ? barContent_->heightForWidth(width())
                      : barContent_->sizeHint().height();
    // A height of zero keeps the earlier measurement. An unchanged height ends here, so layout
    // requests caused by a relayout do not go round in circles.
    if (h > 0 && (!measured_ || *measured_ != h)) {
        measured_ = h;
        relayout();
    }
}

void AppGlassOverlayHost::relayout()
{
    const qreal c = coveredExtent();
    if (edge_ == AppGlassEdge::top) {
        // The top inset does not follow the bar's visibility: hiding the bar leaves the content
        // where it is.
        if (insetMode_ == AppGlassInsetMode::mediaQuery) {
            body_->setGeometry(rect());
            // The body lies under the bar at full size and learns from the inset how much is
            // covered.
            AppViewInsets::set(body_, QMargins(0, qRound(c), 0, 0));
        } else {
            body_->setGeometry(QRect(0, qRound(c), width(), qMax(0, height() - qRound(c))));
            // The body already starts below the bar, so an inset as well would leave the space
            // twice. With 56 covered in a host 600 high it gets y = 56 and height 544.
            AppViewInsets::set(body_, QMargins());
        }
    } else {
        body_->setGeometry(rect());
        // The body's bottom inset slides with the bar.
        AppViewInsets::set(body_, QMargins(0, 0, 0, qRound(c * visibility_)));
    }
    chrome_->setGeometry(barGeometry());
    chrome_->raise();
}

void AppGlassOverlayHost::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // The new width can change the bar's height, so measuring comes first. It lays out only when
    // that height differs, hence the relayout that follows in any case.
    measure();
    relayout();
}

bool AppGlassOverlayHost::event(QEvent *event)
{
    // Scrolling content moves under the bar: refresh the frosted backdrop.
    if (event->type() == ScrollNotificationEvent::eventType())
        chrome_->update();
    return QWidget::event(event);
}

bool AppGlassOverlayHost::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == barContent_ && event->type() == QEvent::LayoutRequest)
        measure();
    // The request is only observed; it still reaches the bar content.
    return QWidget::eventFilter(watched, event);
}

} // namespace ui
