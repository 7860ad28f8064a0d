/*
 * Lays out the rows of a scroll view by hand on one painted card and animates them in and out.
 * hosts_ keeps the row hosts in order, including those still fading out; the row indexes a derived
 * class passes in leave those out, and hostIndexOf translates. Changes to the rows go through
 * relayoutRows, which sets the geometry, sizes the canvas and lets showRowsNearView decide which
 * hosts live in the canvas and which wait under parking_. The canvas paints the card and dividers
 * from that same geometry, so parked rows count there too.
 */
#include "common/common_namespace.h"
#include "common/lists/animated_item_list_view.h"

#include "common/lists/animated_list_row_host.h"
#include "common/widgets/app_vyrel_item_ripple.h"
#include "ui/theme/app_ui_color_constants.h"
#include "ui/theme/vyrel_theme_scope.h"

#include <QApplication>
#include <QPaintEvent>
#include <QPainter>
#include <QScrollBar>
#include <QPainterPath>
#include <QPointer>
#include <QTimer>
#include <QVariantAnimation>

namespace common {

// Paints the card under the rows and the dividers between them.
class AnimatedListCanvas : public QWidget {
public:
    // Runs in the view's initialiser list, before hosts_ is constructed, so it may only store the
    // pointer.
    explicit AnimatedListCanvas(AnimatedItemListView *view)
        : view_(view)
    {
    }

protected:
    void paintEvent(QPaintEvent *event) override
    {
        // first() and last() below need at least one host; an empty list paints no card.
        if (view_->hosts_.isEmpty())
            return;
        const KorvalineVyrelTheme &theme = VyrelThemeScope::current();
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const int top = view_->hosts_.first()->geometry().top();
        // QRect::bottom() is the last pixel inside the rectangle, hence the + 1: a row at 4 with a
        // height of 56 ends at 60, which is also where its divider goes.
        const int bottom = view_->hosts_.last()->geometry().bottom() + 1;
        QPainterPath card;
        card.addRoundedRect(QRectF(0, top, width(), bottom - top), 18, 18);
        p.fillPath(card, theme.colors.card);
        const QColor divider = AppUiColorConstants::groupedListDivider(theme.isDark());
        const QRect dirty = event->rect();
        for (int i = 0; i + 1 < view_->hosts_.size(); ++i) {
            const AnimatedListRowHost *host = view_->hosts_.at(i);
            // Only the dividers in the repainted part: a long list has thousands.
            const int dividerY = host->geometry().bottom() + 1;
            if (dividerY < dirty.top() || dividerY > dirty.bottom())
                continue;
            QColor c = divider;
            // A divider is as faint as the fainter of its two rows, so it fades along with a row
            // that comes or goes.
            c.setAlphaF(c.alphaF() * std::min(host->eased(), view_->hosts_.at(i + 1)->eased()));
            p.fillRect(QRectF(0, dividerY, width(), 1), c);
        }
    }

private:
    AnimatedItemListView *view_;
};

AnimatedItemListView::AnimatedItemListView(QWidget *parent)
    : QScrollArea(parent)
    , canvas_(new AnimatedListCanvas(this))
{
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // relayoutRows sizes the canvas to fit the rows; the scroll area must not stretch it.
    setWidgetResizable(false);
    viewport()->setAutoFillBackground(false);
    setWidget(canvas_);
    // setWidget turns the background on; the card is painted by the canvas itself.
    canvas_->setAutoFillBackground(false);
    setAccessibleName(QString());
    connect(verticalScrollBar(), &QScrollBar::valueChanged, this, [this] { showRowsNearView(); });
}

AnimatedItemListView::~AnimatedItemListView()
{
    // parking_ has no parent, so it is deleted here together with the hosts under it. The canvas
    // belongs to the scroll area.
    delete parking_;
}

void AnimatedItemListView::setShowsOnlyRowsNearView(bool on)
{
    onlyNearView_ = on;
    // Made once and kept if the mode is turned off. It must exist before showRowsNearView runs,
    // which uses it without a check.
    if (on && !parking_)
        parking_ = new QWidget;
    if (!on) {
        for (AnimatedListRowHost *host : std::as_const(hosts_)) {
            if (host->parentWidget() != canvas_) {
                host->setParent(canvas_);
                host->show();
            }
        }
    }
    showRowsNearView();
}

// True for a row that is in the canvas and not hidden, even if it lies outside the visible part.
// An index without a row gives false.
bool AnimatedItemListView::isRowShown(int index) const
{
    const int host = hostIndexOf(index);
    return host < hosts_.size() && hosts_.at(host)->parentWidget() == canvas_ && !hosts_.at(host)->isHidden();
}

void AnimatedItemListView::showRowsNearView()
{
    if (!onlyNearView_)
        return;
    // Parked rows size themselves in the font the list gives its rows.
    parking_->setFont(canvas_->font());
    // A screenful above and below: a wheel step or a page scroll lands on rows already there.
    const int page = std::max(viewport()->height(), 1);
    // With a 600 px viewport scrolled to 1000, rows touching 400 to 2200 are kept: the visible
    // 1000 to 1600 and 600 on either side.
    const int top = verticalScrollBar()->value() - page;
    const int bottom = verticalScrollBar()->value() + 2 * page;
    const QWidget *focus = QApplication::focusWidget();
    for (AnimatedListRowHost *host : std::as_const(hosts_)) {
        // A parked host keeps its geometry in canvas coordinates, so the same test serves rows in
        // both places.
        const QRect g = host->geometry();
        const bool near = g.bottom() >= top && g.top() <= bottom;
        // The focused card stays, so focus never falls out of the list while scrolling.
        const bool holdsFocus = focus && host->isAncestorOf(focus);
        const bool inList = host->parentWidget() == canvas_;
        if ((near || holdsFocus) && !inList) {
            // Reparenting hides a widget, hence the show(); the saved geometry puts the row in its
            // place on the canvas.
            host->setParent(canvas_);
            host->setGeometry(g);
            host->show();
        } else if (!(near || holdsFocus) && inList) {
            // No show() here, so the row stays hidden while parked. Its geometry is kept for the
            // next distance test and for the canvas, which paints from it.
            host->setParent(parking_);
            host->setGeometry(g);
        }
    }
}

bool AnimatedItemListView::focusNextPrevChild(bool next)
{
    // Rows come into the window as they near the view, so the window's focus chain no longer
    // follows the rows' order: Tab from a card goes to the neighbouring row's card itself.
    if (onlyNearView_) {
        const QWidget *focus = QApplication::focusWidget();
        for (int i = 0; focus && i < hosts_.size(); ++i) {
            if (!hosts_.at(i)->isAncestorOf(focus))
                continue;
            // Leaving rows and cards that take no Tab focus are passed over. Focus on some other
            // widget inside a row also moves on to the neighbouring row's card.
            for (int j = next ? i + 1 : i - 1; j >= 0 && j < hosts_.size(); j += next ? 1 : -1) {
                AnimatedListRowHost *host = hosts_.at(j);
                QWidget *card = host->content();
                if (host->isLeaving() || !(card->focusPolicy() & Qt::TabFocus))
                    continue;
                if (host->parentWidget() != canvas_) {
                    host->setParent(canvas_);
                    host->setGeometry(host->geometry());
                    host->show();
                }
                // Focus comes before the scroll: scrolling runs showRowsNearView, which keeps the
                // row that holds the focus.
                card->setFocus(next ? Qt::TabFocusReason : Qt::BacktabFocusReason);
                ensureWidgetVisible(card);
                return true;
            }
            // No usable row is left in this direction, so the scroll area's own handling decides.
            break;
        }
    }
    return QScrollArea::focusNextPrevChild(next);
}

int AnimatedItemListView::rowCount() const
{
    int count = 0;
    for (const AnimatedListRowHost *host : hosts_)
        count += host->isLeaving() ? 0 : 1;
    return count;
}

// Turns an index among the staying rows into a position in hosts_. With hosts A, B (leaving) and
// C, index 1 gives 2. An index that matches no row, negative or too large, gives hosts_.size(),
// which lookups treat as not found and insertRow as append.
int AnimatedItemListView::hostIndexOf(int rowIndex) const
{
    int seen = 0;
    for (int i = 0; i < hosts_.size(); ++i) {
        if (hosts_.at(i)->isLeaving())
            continue;
        if (seen == rowIndex)
            return i;
        ++seen;
    }
    return int(hosts_.size());
}

QWidget *AnimatedItemListView::rowContent(int index) const
{
    const int host = hostIndexOf(index);
    return host < hosts_.size() ? hosts_.at(host)->content() : nullptr;
}

bool AnimatedItemListView::isRowAnimating(int index) const
{
    const int host = hostIndexOf(index);
    return host < hosts_.size() && hosts_.at(host)->isAnimating();
}

// The host joins hosts_ before the layout, so it has its geometry when the animation starts. In
// near-view mode it begins under parking_ and relayoutRows moves it to the canvas if it is close
// enough.
void AnimatedItemListView::insertRow(int index, QWidget *content, bool animate)
{
    auto *host = new AnimatedListRowHost(content, onlyNearView_ ? parking_ : canvas_);
    hosts_.insert(hostIndexOf(index), host);
    if (!onlyNearView_)
        host->show();
    relayoutRows();
    if (animate)
        host->animateIn(kAnimationMs);
    else
        host->showAtOnce();
    // The dividers beside the row follow its progress but are painted by the canvas, so the canvas
    // must repaint as the value changes.
    connect(host->findChild<QVariantAnimation *>(QString(), Qt::FindDirectChildrenOnly), &QVariantAnimation::valueChanged, canvas_,
            qOverload<>(&QWidget::update));
}

// An animated removal leaves the host in hosts_, still taking up its space, until the fade ends;
// it merely stops counting as a row. The final step drops it by pointer, because its position may
// have shifted meanwhile. With animations disabled that step runs inside animateOut, so the
// position found here must not be used after that call.
void AnimatedItemListView::removeRow(int index, bool animate)
{
    const int at = hostIndexOf(index);
    if (at >= hosts_.size())
        return;
    AnimatedListRowHost *host = hosts_.at(at);
    QPointer<AnimatedItemListView> self(this);
    auto finish = [self, host] {
        if (!self)
            return;
        self->hosts_.removeOne(host);
        host->deleteLater();
        self->relayoutRows();
    };
    if (animate)
        host->animateOut(kAnimationMs, finish);
    else
        finish();
    refreshGroupPositions();
}

void AnimatedItemListView::replaceRowContent(int index, QWidget *content)
{
    const int at = hostIndexOf(index);
    if (at < hosts_.size())
        hosts_.at(at)->setContent(content);
    // New content may have another height, which moves the rows below it.
    relayoutRows();
}

// Rebuilds the whole list without animation and drops rows that were still fading out. deleteLater
// keeps an old row alive until control returns to the event loop, in case one of its own handlers
// led here.
void AnimatedItemListView::remount(const QList<QWidget *> &contents)
{
    for (AnimatedListRowHost *host : std::as_const(hosts_))
        host->deleteLater();
    hosts_.clear();
    for (QWidget *content : contents) {
        auto *host = new AnimatedListRowHost(content, onlyNearView_ ? parking_ : canvas_);
        host->showAtOnce();
        if (!onlyNearView_)
            host->show();
        hosts_.append(host);
    }
    relayoutRows();
}

// Leaving rows count: a last row that is fading out stays last until its removal triggers the next
// relayout.
void AnimatedItemListView::refreshGroupPositions()
{
    for (int i = 0; i < hosts_.size(); ++i)
        hosts_.at(i)->ripple()->setGroupPosition(i == 0, i == hosts_.size() - 1);
}

// Two rows of 56 px land at 4 and 61 with the divider at 60; y ends at 118 and the canvas becomes
// 130 high. Geometry has to be set before showRowsNearView, which reads it.
void AnimatedItemListView::relayoutRows()
{
    const int width = viewport()->width();
    int y = kTopInset;
    for (AnimatedListRowHost *host : std::as_const(hosts_)) {
        const int h = host->heightFor(width);
        host->setGeometry(0, y, width, h);
        y += h + 1; // the divider
    }
    canvas_->resize(width, y + 12);
    refreshGroupPositions();
    showRowsNearView();
    canvas_->update();
}

void AnimatedItemListView::resizeEvent(QResizeEvent *event)
{
    QScrollArea::resizeEvent(event);
    // Row heights can depend on the viewport's width, so all of them are measured again.
    relayoutRows();
}

void AnimatedItemListView::scheduleAfterFrame()
{
    if (syncScheduled_)
        return;
    syncScheduled_ = true;
    // Runs once control is back in the event loop, so a derived constructor may request it before
    // its object is complete. The context object cancels it if the view is deleted first.
    QTimer::singleShot(0, this, [this] {
        // Cleared before the call, so a request made inside afterFrame schedules another run.
        syncScheduled_ = false;
        afterFrame();
    });
}

} // namespace common
