#pragma once

#include "ui/ui_namespace.h"

#include <QColor>

namespace ui {

// The opaque amber panel of a notice that holds a record back (a discount request awaiting an
// answer), for the dark flag.
class AppWarningPanelColors {
public:
    static QColor background(bool dark);
    static QColor border(bool dark);
};

} // namespace ui
