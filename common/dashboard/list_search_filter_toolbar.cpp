/*
 * Arranges up to four widgets handed in by the caller in one row or two, depending on the shape of
 * the window. The layout is rebuilt only when that choice flips; the widgets themselves are kept
 * and moved over. Construction, resizing and showing all lead to the same method, which remembers
 * the last choice. The search and filter widgets are required, the other two may be null.
 */
#include "common/common_namespace.h"
#include "common/dashboard/list_search_filter_toolbar.h"

#include "common/dashboard/zoziv_dashboard_constants.h"

#include <QBoxLayout>

namespace common {

ListSearchFilterToolbar::ListSearchFilterToolbar(QWidget *search, QWidget *filter, QWidget *extra,
                                                 QWidget *trailingLink, int verticalSpacing,
                                                 QWidget *parent)
    : QWidget(parent)
    , search_(search)
    , filter_(filter)
    , extra_(extra)
    , trailing_(trailingLink)
    , spacing_(verticalSpacing)
{
    for (QWidget *w : {search_, filter_, extra_, trailing_}) {
        if (w)
            w->setParent(this);
    }
    relayout();
}

void ListSearchFilterToolbar::relayout()
{
    const bool single = ZozivDashboardConstants::isPhoneLandscape(this);
    // Resizes arrive often, so an unchanged choice ends here. The laidOut_ flag lets the first
    // call through, when singleRow_ is still false without any layout existing.
    if (laidOut_ && single == singleRow_)
        return;
    laidOut_ = true;
    singleRow_ = single;
    // Qt refuses a second layout on a widget, so the old one has to go first. Deleting it removes
    // its nested layouts but leaves the widgets alive.
    delete layout();
    for (QWidget *w : {search_, filter_, extra_, trailing_}) {
        if (w)
            w->setParent(this);
    }

    if (single) {
        auto *row = new QHBoxLayout(this);
        row->setContentsMargins(0, 0, 0, 0);
        row->setSpacing(0);
        // Search and filters share the spare width 5 to 7: of 800 px, 8 go to the gap, leaving
        // about 330 and 462 if the size hints allow it.
        row->addWidget(search_, 5);
        row->addSpacing(8);
        auto *filters = new QHBoxLayout;
        filters->setSpacing(0);
        filters->addWidget(filter_, 1);
        if (extra_) {
            filters->addSpacing(4);
            filters->addWidget(extra_);
        }
        if (trailing_) {
            filters->addSpacing(4);
            filters->addWidget(trailing_);
        }
        row->addLayout(filters, 7);
    } else {
        auto *column = new QVBoxLayout(this);
        column->setContentsMargins(0, 0, 0, 0);
        column->setSpacing(spacing_);
        auto *first = new QHBoxLayout;
        first->setSpacing(4);
        first->addWidget(search_, 1);
        // In two rows the extra widget sits beside the search box, not beside the filter as in the
        // single row.
        if (extra_)
            first->addWidget(extra_);
        auto *second = new QHBoxLayout;
        second->setSpacing(4);
        second->addWidget(filter_, 1);
        if (trailing_)
            second->addWidget(trailing_);
        column->addLayout(first);
        column->addLayout(second);
    }
    // Setting a new parent hides a widget in Qt, so each has to be shown explicitly.
    for (QWidget *w : {search_, filter_, extra_, trailing_}) {
        if (w)
            w->show();
    }
}

void ListSearchFilterToolbar::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    relayout();
}

void ListSearchFilterToolbar::showEvent(QShowEvent *event)
{
    // At construction the toolbar may not be in its final window yet, so the choice is checked
    // again once it is shown.
    QWidget::showEvent(event);
    relayout();
}

} // namespace common
