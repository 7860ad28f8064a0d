#pragma once

#include "common/common_namespace.h"

#include <QWidget>

namespace common {

// The 1 px full-width line between the rows of a grouped list, in the grouped lists' divider
// colour of the current theme.
class AppListDivider : public QWidget {
public:
    explicit AppListDivider(QWidget *parent = nullptr);

protected:
    void paintEvent(QPaintEvent *event) override;
};

} // namespace common
