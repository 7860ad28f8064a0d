#include "ui/utils/app_scroll_position.h"

#include <QScrollBar>
#include <QTimer>

namespace ui {

AppScrollPosition::AppScrollPosition(QScrollBar *bar)
    : QObject(bar)
    , bar_(bar)
{
    connect(bar, &QScrollBar::rangeChanged, this, [this] {
        if (holding_)
            restore();
    });
}

AppScrollPosition &AppScrollPosition::of(QScrollBar *bar)
{
    if (auto *keeper = bar->findChild<AppScrollPosition *>(QString(), Qt::FindDirectChildrenOnly))
        return *keeper;
    return *new AppScrollPosition(bar);
}

void AppScrollPosition::hold()
{
    if (!bar_)
        return;
    // A rebuild while an earlier one still settles keeps the earlier place: the bar may already
    // have been cut short.
    if (!holding_)
        held_ = bar_->value();
    holding_ = true;
    settleAfter(++generation_, kSettlingTurns);
}

void AppScrollPosition::settleAfter(quint64 generation, int turns)
{
    // Posted after the layout requests the rebuild posts, so it runs once they have been handled;
    // a layout nested deeper asks again on the next turn, so a place not yet reached waits a few.
    QTimer::singleShot(0, this, [this, generation, turns] {
        if (generation != generation_)
            return;
        restore();
        if (bar_ && bar_->value() != held_ && turns > 1) {
            settleAfter(generation, turns - 1);
            return;
        }
        holding_ = false;
    });
}

void AppScrollPosition::restore()
{
    if (bar_)
        bar_->setValue(std::min(held_, bar_->maximum()));
}

} // namespace ui
