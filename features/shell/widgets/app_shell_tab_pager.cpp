/*
 * Shows one page at a time, builds pages on demand and slides between them. configure() takes a
 * new index and page list, drops stale pages, mounts the target and starts the animation, whose
 * ticks reach layoutPages() through applySlide(). Meanwhile a chain of single-shot timers builds
 * the remaining pages hidden. current_ and outgoing_ decide which pages are visible; outgoing_ is
 * set only while a slide is under way.
 */
#include "features/features_namespace.h"
#include "features/shell/widgets/app_shell_tab_pager.h"

#include "ui/application/app_error_handler.h"

#include <QEasingCurve>
#include <QTimer>
#include <QVariantAnimation>

namespace features::shell {

AppShellTabPager::AppShellTabPager(int index, Axis axis, QList<Page> pages, QWidget *parent)
    : QWidget(parent)
    , axis_(axis)
    , pages_(std::move(pages))
    , current_(index)
    , controller_(new QVariantAnimation(this))
{
    controller_->setStartValue(0.0);
    controller_->setEndValue(1.0);
    controller_->setDuration(slideMs);
    controller_->setEasingCurve(QEasingCurve::OutCubic);
    connect(controller_, &QVariantAnimation::valueChanged, this,
            [this](const QVariant &v) { applySlide(v.toReal()); });
    connect(controller_, &QVariantAnimation::finished, this, &AppShellTabPager::finishSlide);
    if (current_ >= 0 && current_ < pageCount())
        mount(current_);
    schedulePrewarm();
}

QSet<int> AppShellTabPager::mountedIndices() const
{
    QSet<int> result;
    for (auto it = built_.cbegin(); it != built_.cend(); ++it) {
        if (it.value())
            result.insert(it.key());
    }
    return result;
}

QWidget *AppShellTabPager::pageAt(int index) const
{
    return built_.value(index);
}

bool AppShellTabPager::isSliding() const
{
    return controller_->state() == QAbstractAnimation::Running;
}

std::optional<int> AppShellTabPager::nextUnmountedIndex(int pageCount, int &cursor,
                                                        const QSet<int> &mounted)
{
    if (pageCount <= 0)
        return std::nullopt;
    // Searches one full round from the cursor. With 5 pages, cursor 3 and page 3 mounted, it
    // returns 4 and leaves the cursor at 5, which wraps to 0 next time. The double modulo also
    // keeps a negative cursor in range.
    for (int k = 0; k < pageCount; ++k) {
        const int i = ((cursor + k) % pageCount + pageCount) % pageCount;
        if (!mounted.contains(i)) {
            cursor = i + 1;
            return i;
        }
    }
    return std::nullopt;
}

AppShellTabPager::Slide AppShellTabPager::slideFor(Axis axis, bool forward)
{
    // Offsets are in page sizes: going forward horizontally, the new page starts one width to the
    // right and the old one leaves one width to the left.
    const qreal s = forward ? 1 : -1;
    if (axis == Axis::vertical)
        return Slide{QPointF(0, s), QPointF(0, -s)};
    return Slide{QPointF(s, 0), QPointF(-s, 0)};
}

void AppShellTabPager::mount(int index)
{
    // Makes repeated calls harmless, and ignores an index that fell out of range while a prewarm
    // timer was pending.
    if (index < 0 || index >= pageCount() || built_.value(index))
        return;
    // A tab that fails to build says so in its place; the other tabs stay usable.
    std::function<QWidget *()> build = pages_.at(index).build;
    if (!build)
        build = [] { return new QWidget; };
    QWidget *page = AppErrorHandler::buildOrFallback(build, this);
    page->setParent(this);
    page->setGeometry(rect());
    // A built page that is not on screen is neither painted nor hit-tested.
    page->setVisible(index == current_ || (outgoing_ && index == *outgoing_));
    built_.insert(index, page);
    Q_EMIT pageBuilt(index);
}

void AppShellTabPager::configure(int index, QList<Page> pages)
{
    const bool countChanged = pages.size() != pages_.size();
    // A page whose key changed at an index is stale: drop it so it is built anew.
    for (int i = 0; i < qMin(pages.size(), pages_.size()); ++i) {
        if (pages.at(i).key != pages_.at(i).key) {
            // Taking the entry out lets mount() build the index again; deleteLater() puts off
            // destruction until control is back in the event loop.
            if (QWidget *w = built_.take(i))
                w->deleteLater();
        }
    }
    pages_ = std::move(pages);
    if (countChanged) {
        for (auto it = built_.begin(); it != built_.end();) {
            if (it.key() >= pageCount()) {
                if (it.value())
                    it.value()->deleteLater();
                it = built_.erase(it);
            } else {
                ++it;
            }
        }
        if (outgoing_ && *outgoing_ >= pageCount())
            outgoing_.reset();
        prewarmCursor_ = 0;
        // Does nothing if a prewarm run is pending; that run reads the new page count at its next
        // step.
        schedulePrewarm();
    }
    if (current_ >= pageCount() && index >= 0 && index < pageCount()) {
        // The page on screen went away with the list: show the new index without a slide.
        current_ = index;
        mount(index);
        layoutPages();
        return;
    }
    if (index == current_) {
        // Rebuilds the page on screen if its key change dropped it above.
        mount(current_);
        layoutPages();
        return;
    }
    if (index < 0 || index >= pageCount())
        return; // stay on the current page
    mount(index);
    if (isSliding()) {
        // stop() does not emit finished(), so finishSlide() will not run and the old outgoing page
        // must be hidden here.
        controller_->stop();
        if (outgoing_) {
            if (QWidget *w = built_.value(*outgoing_))
                w->hide();
        }
        outgoing_.reset();
    }
    // Compare before current_ is overwritten: 1 to 3 runs forward, 3 to 1 backward.
    forward_ = current_ < index;
    outgoing_ = current_;
    current_ = index;
    if (QWidget *w = built_.value(current_)) {
        w->show();
        w->raise();
    }
    if (QWidget *w = built_.value(*outgoing_))
        w->show();
    controller_->start();
    // Places both pages at their starting positions without waiting for the first tick.
    applySlide(0);
}

void AppShellTabPager::applySlide(qreal t)
{
    slideValue_ = t;
    layoutPages();
}

void AppShellTabPager::finishSlide()
{
    if (outgoing_) {
        if (QWidget *w = built_.value(*outgoing_))
            w->hide();
    }
    outgoing_.reset();
    slideValue_ = 1;
    layoutPages();
}

void AppShellTabPager::layoutPages()
{
    const QSize s = size();
    const Slide slide = slideFor(axis_, forward_);
    const qreal t = outgoing_ ? slideValue_ : 1;
    for (auto it = built_.cbegin(); it != built_.cend(); ++it) {
        QWidget *w = it.value();
        if (!w)
            continue;
        QPointF offset;
        if (outgoing_ && it.key() == *outgoing_)
            offset = slide.outgoingTo * t;
        else if (it.key() == current_ && outgoing_)
            offset = slide.incomingFrom * (1 - t);
        // A quarter into a forward horizontal slide at width 800, the incoming page is at x = 600
        // and the outgoing one at -200.
        w->setGeometry(QRect(QPoint(qRound(offset.x() * s.width()), qRound(offset.y() * s.height())),
                             s));
        const bool visible = it.key() == current_ || (outgoing_ && it.key() == *outgoing_);
        w->setVisible(visible);
        // The outgoing page stays visible during a slide but takes no mouse input.
        w->setAttribute(Qt::WA_TransparentForMouseEvents, it.key() != current_);
    }
    if (QWidget *w = built_.value(current_))
        w->raise();
}

void AppShellTabPager::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    layoutPages();
}

void AppShellTabPager::schedulePrewarm()
{
    // The flag stays set until prewarmStep() finds nothing left to build, so only one timer chain
    // runs.
    if (prewarmScheduled_ || pageCount() <= 1)
        return;
    prewarmScheduled_ = true;
    const int generation = ++prewarmGeneration_;
    // After the current frame, then 700 ms of quiet before the first page.
    QTimer::singleShot(0, this, [this, generation] {
        if (generation != prewarmGeneration_)
            return;
        QTimer::singleShot(prewarmDelayMs, this, [this, generation] {
            if (generation == prewarmGeneration_)
                prewarmStep();
        });
    });
}

void AppShellTabPager::prewarmStep()
{
    // Counted afresh at each step, because configure() may have mounted or dropped pages since the
    // last one.
    const QSet<int> mounted = mountedIndices();
    if (mounted.size() >= pageCount()) {
        prewarmScheduled_ = false;
        Q_EMIT prewarmFinished();
        return;
    }
    const std::optional<int> next = nextUnmountedIndex(pageCount(), prewarmCursor_, mounted);
    if (!next) {
        prewarmScheduled_ = false;
        Q_EMIT prewarmFinished();
        return;
    }
    const int generation = prewarmGeneration_;
    const int index = *next;
    // Let every more urgent piece of work go first, build one page hidden, let that frame end,
    // then rest 120 ms before the next.
    QTimer::singleShot(0, this, [this, generation, index] {
        if (generation != prewarmGeneration_)
            return;
        mount(index);
        QTimer::singleShot(0, this, [this, generation] {
            if (generation != prewarmGeneration_)
                return;
            QTimer::singleShot(prewarmGapMs, this, [this, generation] {
                if (generation == prewarmGeneration_)
                    prewarmStep();
            });
        });
    });
}

} // namespace features::shell
