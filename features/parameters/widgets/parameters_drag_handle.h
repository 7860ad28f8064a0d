#pragma once

#include "features/features_namespace.h"

#include <QWidget>

namespace features::parameters {

// The grip at the end of a reorderable row.
class ParametersDragHandle : public QWidget {
    Q_OBJECT

public:
    static constexpr int kIconSize = 18;

    explicit ParametersDragHandle(QWidget *parent = nullptr);

protected:
    void paintEvent(QPaintEvent *event) override;
};

} // namespace features::parameters
