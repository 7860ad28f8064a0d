#pragma once

#include "common/common_namespace.h"

#include <QList>
#include <QWidget>

namespace common {

// The shimmering outline of a settings form while it loads: one placeholder block per entry of
// `blockHeights`, top to bottom, under one shared shimmer.
class SettingsFormSkeleton : public QWidget {
    Q_OBJECT

public:
    explicit SettingsFormSkeleton(const QList<int> &blockHeights, QWidget *parent = nullptr);
};

} // namespace common
