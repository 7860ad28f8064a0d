#pragma once

#include "common/common_namespace.h"

#include <QWidget>

namespace common {

// The loading placeholder of dashboard sections: four skeleton rows on one card (grouped) or
// four skeleton cards, all shimmering together.
class DashboardListSkeleton : public QWidget {
    Q_OBJECT

public:
    explicit DashboardListSkeleton(int count = 4, bool grouped = true, QWidget *parent = nullptr);
};

} // namespace common
