#pragma once

#include "ui/ui_namespace.h"

#include <QColor>

namespace ui {

// The toolkit's base theme: what the plain Qt controls (scroll bars, line edits, menus) and the
// page background take when no kit control paints them.
class ThemeConstants {
public:
    struct Theme {
        bool dark = false;
        QColor scaffoldBackground;
        QColor primary;
        QColor onPrimary;
        QColor secondary;
        QColor onSecondary;
        QColor error;
        QColor onError;
        QColor surface;
        QColor onSurface;
        QColor divider;
        QColor switchTrackSelected;
        QColor elevatedButtonBackground;
        QColor textButtonForeground;
        QColor inputFill;
        QColor inputBorder;
        QColor inputFocusedBorder;
        QColor labelMedium;
        // The scroll bars (AppScrollBarStyle): a handle that stands out from its track (3 : 1),
        // darker than the track in the light theme and lighter in the dark one.
        QColor scrollBarTrack;
        QColor scrollBarHandle;
        QString fontFamily;
    };

    static const Theme &lightTheme();
    static const Theme &darkTheme();

    // Palette and default font of the application for the brightness.
    static void applyToApplication(bool dark);

private:
    static Theme buildTheme(bool dark);
};

} // namespace ui
