/*
 * Places items from left to right and starts a new line when the next one no longer fits. All the
 * work is in arrange(), which first sorts the items into lines and then, if asked to apply, sets
 * their geometry; either way it returns the height used. An optional function can show items
 * narrower than their hints without changing where lines break.
 */
#include "common/common_namespace.h"
#include "common/widgets/app_wrap_layout.h"

#include <QWidget>

namespace common {

AppWrapLayout::AppWrapLayout(int itemSpacing, int lineSpacing, QWidget *parent)
    : QLayout(parent)
    , itemSpacing_(itemSpacing)
    , lineSpacing_(lineSpacing)
{
    setContentsMargins(0, 0, 0, 0);
}

AppWrapLayout::~AppWrapLayout()
{
    // The layout owns its items until takeAt() hands them over. The null returned for an empty
    // list ends the loop.
    while (QLayoutItem *item = takeAt(0))
        delete item;
}

void AppWrapLayout::addItem(QLayoutItem *item)
{
    items_.append(item);
}

QLayoutItem *AppWrapLayout::takeAt(int index)
{
    return index >= 0 && index < items_.size() ? items_.takeAt(index) : nullptr;
}

void AppWrapLayout::setShownWidth(std::function<int(QLayoutItem *, int)> shownWidth)
{
    shownWidth_ = std::move(shownWidth);
    invalidate();
}

void AppWrapLayout::rearrange()
{
    // Reuses the rectangle stored by setGeometry(), for when the shown widths have changed but the
    // hints have not. With no valid rectangle there is nothing to place yet.
    if (geometry().isValid())
        arrange(geometry(), true);
}

void AppWrapLayout::setGeometry(const QRect &rect)
{
    QLayout::setGeometry(rect);
    arrange(rect, true);
}

// The hint is for one unbroken line: items 40 and 60 wide with a spacing of 8 ask for 108.
QSize AppWrapLayout::sizeHint() const
{
    int width = 0;
    int height = 0;
    for (QLayoutItem *item : items_) {
        if (item->isEmpty())
            continue;
        const QSize hint = item->sizeHint();
        width += (width > 0 ? itemSpacing_ : 0) + hint.width();
        height = qMax(height, hint.height());
    }
    const QMargins m = contentsMargins();
    return QSize(width + m.left() + m.right(), height + m.top() + m.bottom());
}

// One item to a line is the narrowest arrangement, so the largest single minimum is enough.
QSize AppWrapLayout::minimumSize() const
{
    QSize size;
    for (QLayoutItem *item : items_)
        if (!item->isEmpty())
            size = size.expandedTo(item->minimumSize());
    const QMargins m = contentsMargins();
    return size + QSize(m.left() + m.right(), m.top() + m.bottom());
}

int AppWrapLayout::arrange(const QRect &rect, bool apply) const
{
    const QMargins m = contentsMargins();
    const QRect area = rect.marginsRemoved(m);
    // Lines first, so that every item can be centred on its line's height.
    struct Placed {
        QLayoutItem *item;
        QSize size;
        int x;
    };
    // Lines break by the hints; items stand one after another at their shown widths.
    int shownX = 0;
    QList<QList<Placed>> lines(1);
    QList<int> lineHeights(1, 0);
    int x = 0;
    for (QLayoutItem *item : items_) {
        if (item->isEmpty())
            continue;
        // An item wider than the area is cut to its width and so fits on a line of its own.
        const QSize size = item->sizeHint().boundedTo(QSize(area.width(), QWIDGETSIZE_MAX));
        // In an area 100 wide with spacing 8, items of 40 and 40 end at 88. A third of 30 would
        // run from 96 to 126, so it wraps. The x > 0 test keeps a line's first item from wrapping.
        if (x > 0 && x + size.width() > area.width()) {
            lines.append(QList<Placed>());
            lineHeights.append(0);
            x = 0;
            shownX = 0;
        }
        // A shown width may only be smaller than the hint. An item hinted 40 but shown at 20 puts
        // the next one at 28, while line breaking still counts from 48.
        const QSize shown(shownWidth_ ? qMin(size.width(), shownWidth_(item, size.width())) : size.width(),
                          size.height());
        lines.last().append({item, shown, shownX});
        lineHeights.last() = qMax(lineHeights.last(), size.height());
        x += size.width() + itemSpacing_;
        shownX += shown.width() + itemSpacing_;
    }
    int y = area.y();
    for (int i = 0; i < lines.size(); ++i) {
        // Only the first line can be empty, when there is no item to place, and skipping it keeps
        // the used height at 0.
        if (lines[i].isEmpty())
            continue;
        if (apply)
            for (const Placed &placed : lines[i])
                placed.item->setGeometry(QRect(QPoint(area.x() + placed.x,
                                                      y + (lineHeights[i] - placed.size.height()) / 2),
                                               placed.size));
        y += lineHeights[i] + lineSpacing_;
    }
    // Takes off the spacing added after the last line: lines of 20 and 30 with spacing 6 move y by
    // 62, and 56 is used.
    const int used = y - area.y() - (y > area.y() ? lineSpacing_ : 0);
    return used + m.top() + m.bottom();
}

} // namespace common
