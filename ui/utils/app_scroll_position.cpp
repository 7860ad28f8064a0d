#include "ui/utils/app_scroll_position.h"

#include <QScrollBar>

#include <algorithm>

namespace ui {

AppScrollPosition::AppScrollPosition(QScrollBar *bar)
    : QObject(bar)
    , bar_(bar)
{
    // Each range the rebuilt content passes through (none while the old content is gone, then the
    // new one's as its parts are shown) puts the place back as far as it reaches.
    connect(bar, &QScrollBar::rangeChanged, this, [this] {
        if (holding_)
            restore();
    });
    // The user scrolling (wheel, keys, the bar itself) chooses a new place.
    connect(bar, &QScrollBar::actionTriggered, this, [this] { holding_ = false; });
    // So does the application scrolling on purpose (to the top, to a field); a value cut to a
    // shorter range is the bar's maximum, and is no choice.
    connect(bar, &QScrollBar::valueChanged, this, [this](int value) {
        if (holding_ && !restoring_ && value != bar_->maximum())
            holding_ = false;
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
    // While a place is held the bar is either there or cut short of it by content not yet laid
    // out: the held place stands.
    if (!holding_)
        held_ = bar_->value();
    holding_ = held_ > bar_->minimum();
}

void AppScrollPosition::restore()
{
    if (!bar_)
        return;
    restoring_ = true;
    bar_->setValue(std::min(held_, bar_->maximum()));
    restoring_ = false;
}

} // namespace ui
