#pragma once

#include "ui/ui_namespace.h"

#include <QMargins>

class QWidget;

namespace ui {

// The part of a widget's area that bars drawn over it cover, the desktop counterpart of a
// screen's safe-area padding. A glass overlay host sets it on its body; widgets that scroll
// read it (from themselves or the nearest ancestor that has it) to keep their content clear of
// the bars, and hear about changes through QEvent::DynamicPropertyChange.
class AppViewInsets {
public:
    static constexpr const char *property = "korvalineViewInsets";

    static QMargins of(const QWidget *widget);
    static void set(QWidget *widget, const QMargins &insets);
    // How far down from its own top `widget` lies under the bars over the nearest ancestor (or
    // itself) that has insets: 0 for a widget below them.
    static int coveredTop(const QWidget *widget);
};

} // namespace ui
