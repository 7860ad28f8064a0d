#pragma once

#include "common/common_namespace.h"

#include <QWidget>

namespace common {

// The placeholder of the record lists while they load: six row skeletons (a thumbnail block
// and three lines) on one card, shimmering together.
class AppVyrelListSkeleton : public QWidget {
    Q_OBJECT

public:
    explicit AppVyrelListSkeleton(QWidget *parent = nullptr);
    static constexpr int kRows = 6;
};

} // namespace common
