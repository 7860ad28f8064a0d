#pragma once

#include "common/common_namespace.h"

#include <QWidget>

namespace common {

// One row of the list skeleton: a 58 x 48 px block beside a full-width line and two short ones.
class AppVyrelListRowSkeleton : public QWidget {
    Q_OBJECT

public:
    explicit AppVyrelListRowSkeleton(QWidget *parent = nullptr);
};

} // namespace common
