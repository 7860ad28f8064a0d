#pragma once

#include "ui/theme/box_decoration.h"

#include <QColor>

// Colours that screens paint themselves, each for the dark flag.
class AppUiColorConstants {
public:
    struct BorderSide {
        QColor color;
        qreal width = 0;
        bool operator==(const BorderSide &) const = default;
    };

    static QColor textHint(bool dark);
    static QColor groupedListDivider(bool dark);
    static QColor primaryButtonDisabledBg(bool dark);
    static QColor primaryButtonDisabledFg(bool dark);
    static BorderSide cardBorderSide(bool dark);
    static BoxDecoration cardDecoration(bool dark, bool withBorder = true);
    // The bright accent of links, spinners and the selected navigation entry.
    static QColor accentInk(bool dark);
    static QColor navActiveFg(bool dark);
    static QColor navInactiveFg(bool dark);
    // The faint line between a side navigation surface and the content.
    static QColor navEdgeLine(bool dark);
    // A status line: a little lighter than the muted text in the dark theme, a little darker in
    // the light one, so it reads as secondary without fading into the page.
    static QColor statusText(bool dark);
    // The product name on the splash and its progress indicator: full white or full black.
    static QColor contrastInk(bool dark);
    // The outline of a notice that something went wrong, and a destructive button's spinner.
    static QColor alertBorder(bool dark);
    static QColor destructiveInk(bool dark);
};
