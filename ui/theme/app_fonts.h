#pragma once

#include "ui/ui_namespace.h"

#include <QFont>
#include <QString>

namespace ui {

// The typeface every screen is set in, for the widgets that size their own text rather than take
// a text style of the typography. A weight given here is the font's own; without one the font
// keeps the weight of the widget it is set on.
class AppFonts {
public:
    static QString family();

    static QFont atPixels(int pixelSize);
    static QFont atPixels(int pixelSize, QFont::Weight weight);
    // Sizes in points: the splash and the host window's own dialogs follow the desktop's scale.
    static QFont atPoints(qreal pointSize);
    static QFont atPoints(qreal pointSize, QFont::Weight weight);
};

} // namespace ui
