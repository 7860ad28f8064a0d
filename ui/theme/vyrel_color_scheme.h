#pragma once

#include "ui/ui_namespace.h"

#include <QColor>

namespace ui {

// The colour roles of the themed control kit, in the kit's own order. Every control of the kit
// and every shared control of the application takes its colours from one of these roles.
struct VyrelColorScheme {
    bool dark = false;
    QColor barrier;
    QColor background;
    QColor foreground;
    QColor primary;
    QColor primaryForeground;
    QColor secondary;
    QColor secondaryForeground;
    QColor muted;
    QColor mutedForeground;
    QColor destructive;
    QColor destructiveForeground;
    QColor error;
    QColor errorForeground;
    QColor card;
    QColor border;

    // The kit's "disabled" form of a colour: its alpha halved.
    static QColor disabledForm(const QColor &color);

    bool operator==(const VyrelColorScheme &) const = default;
};

} // namespace ui
