/*
 * Places ready-made stat cards on a grid, left to right and then down, with equal column stretch.
 * The layout takes the cards over as children of this widget, while cards_ keeps their order.
 */
#include "features/reporting/widgets/reporting_stats_row.h"

#include "features/features_namespace.h"
#include "features/reporting/widgets/reporting_stat_card.h"

#include <QGridLayout>

#include <algorithm>

namespace features::reporting {

int ReportingStatsRow::columnsFor(int cardCount)
{
    return std::clamp(cardCount, 1, 3);
}

ReportingStatsRow::ReportingStatsRow(const QList<ReportingStatCard *> &cards, QWidget *parent)
    : QWidget(parent)
    , cards_(cards)
{
    auto *grid = new QGridLayout(this);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setSpacing(kSpacing);
    if (cards_.isEmpty())
        return;
    const int columns = columnsFor(int(cards_.size()));
    for (int c = 0; c < columns; ++c)
        grid->setColumnStretch(c, 1);
    // With five cards and three columns, index 4 lands in row 1, column 1.
    for (int i = 0; i < cards_.size(); ++i)
        grid->addWidget(cards_.at(i), i / columns, i % columns);
}

} // namespace features::reporting
