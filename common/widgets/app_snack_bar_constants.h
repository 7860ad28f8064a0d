#pragma once

#include "common/common_namespace.h"
#include "ui/theme/box_decoration.h"

#include <QMarginsF>
#include <QRectF>
#include <QSizeF>

namespace common {

// The toast's box and look; its colours are the theme's snack-bar entries.
class AppSnackBarConstants {
public:
    static constexpr qreal maxWidth = 420;
    static constexpr qreal maxHeight = 250;
    static constexpr qreal wideFrom = 640;

    // The toast's surface in the current theme.
    static BoxDecoration decoration();
    static QMarginsF outerMarginFor(const QSizeF &screen);

    // The toast's box in a window of `screen` for a toast whose content wants `contentHeight`
    // at the width it gets (`heightForWidth`).
    static QRectF toastRect(const QSizeF &screen, const std::function<qreal(qreal)> &heightForWidth);
};

} // namespace common
