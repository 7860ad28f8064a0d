#pragma once

#include "ui/theme/box_decoration.h"

#include <QMarginsF>
#include <QRectF>
#include <QSizeF>

// The toast is the opposite of the page: light in the dark theme, dark in the light theme.
class AppSnackBarConstants {
public:
    static constexpr qreal maxWidth = 420;
    static constexpr qreal maxHeight = 250;
    static constexpr qreal wideFrom = 640;

    static QColor surfaceBackground(bool dark);
    static QColor surfaceBorder(bool dark);
    static QColor surfaceText(bool dark);
    static BoxDecoration decoration(bool dark);
    static QMarginsF outerMarginFor(const QSizeF &screen);

    // The toast's box in a window of `screen` for a toast whose content wants `contentHeight`
    // at the width it gets (`heightForWidth`).
    static QRectF toastRect(const QSizeF &screen, const std::function<qreal(qreal)> &heightForWidth);
};
