#pragma once

#include "common/common_namespace.h"

#include <QWidget>

#include <functional>

namespace common {

// Rows grouped on one card. The builder gets each row's index and whether it shows a divider,
// is the first and is the last. No rows: nothing at all, not an empty card.
class DashboardGroupedListBlock : public QWidget {
    Q_OBJECT

public:
    using RowBuilder = std::function<QWidget *(int index, bool showDivider, bool isFirstRow,
                                               bool isLastRow)>;

    DashboardGroupedListBlock(int rowCount, RowBuilder rowBuilder,
                              QWidget *parent = nullptr);

    int rowCount() const { return rowCount_; }

private:
    int rowCount_;
};

} // namespace common
