#pragma once

#include "features/features_namespace.h"

#include <QList>
#include <QWidget>

namespace features::assembly_plan {

// The buttons of an actions dialog, one under the other at full width, in the given order.
class AssemblyVyrelActionButtonColumn : public QWidget {
    Q_OBJECT

public:
    explicit AssemblyVyrelActionButtonColumn(const QList<QWidget *> &buttons, QWidget *parent = nullptr);
};

} // namespace features::assembly_plan
