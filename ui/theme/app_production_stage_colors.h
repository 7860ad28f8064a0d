#pragma once

#include "ui/ui_namespace.h"

#include <QColor>

namespace ui {

// The marks of an order's production stages: done in green, the one in work in blue, those to
// come in grey; and the red of taking the last one back.
class AppProductionStageColors {
public:
    static QColor completed();
    static QColor current();
    static QColor pending();
    static QColor revert();
};

} // namespace ui
