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
    static QColor navActiveFg(bool dark);
    static QColor navInactiveFg(bool dark);
};
