/*
 * Stacks the widgets a builder returns into one column and puts that column on a single card. The
 * builder is used only during construction and is not kept.
 */
#include "common/common_namespace.h"
#include "common/dashboard/dashboard_grouped_list_block.h"

#include "common/dashboard/dashboard_list_card.h"

#include <QVBoxLayout>

namespace common {

DashboardGroupedListBlock::DashboardGroupedListBlock(int rowCount, RowBuilder rowBuilder,
                                                     QWidget *parent)
    : QWidget(parent)
    , rowCount_(std::max(rowCount, 0))
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    if (rowCount_ < 1) {
        setFixedSize(0, 0);
        return;
    }
    auto *column = new QWidget;
    auto *rows = new QVBoxLayout(column);
    rows->setContentsMargins(0, 0, 0, 0);
    rows->setSpacing(0);
    // For three rows, the first gets (0, true, true, false) and the last (2, false, false, true).
    // A single row is both first and last and has no divider.
    for (int i = 0; i < rowCount_; ++i)
        rows->addWidget(rowBuilder(i, i < rowCount_ - 1, i == 0, i == rowCount_ - 1));
    layout->addWidget(new DashboardListCard(column, {}, QMargins(), std::nullopt, false));
}

} // namespace common
