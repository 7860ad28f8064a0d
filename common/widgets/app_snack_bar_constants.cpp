#include "common/widgets/app_snack_bar_constants.h"

#include <algorithm>

QColor AppSnackBarConstants::surfaceBackground(bool dark)
{
    return dark ? QColor(Qt::white) : QColor::fromRgba(0xFF1E1E28);
}

QColor AppSnackBarConstants::surfaceBorder(bool dark)
{
    return QColor::fromRgba(dark ? 0xFFD0D5DD : 0xFF2E2E3A);
}

QColor AppSnackBarConstants::surfaceText(bool dark)
{
    return dark ? QColor::fromRgba(0xFF1A2744) : QColor(Qt::white);
}

BoxDecoration AppSnackBarConstants::decoration(bool dark)
{
    BoxDecoration d;
    d.color = surfaceBackground(dark);
    d.radius = 10;
    d.borderColor = surfaceBorder(dark);
    d.borderWidth = 1;
    d.shadows = {{QColor::fromRgba(0x1A000000), QPointF(0, 8), 18, 0},
                 {QColor::fromRgba(0x0F000000), QPointF(0, 2), 6, 0}};
    return d;
}

QMarginsF AppSnackBarConstants::outerMarginFor(const QSizeF &screen)
{
    if (screen.width() >= wideFrom)
        return QMarginsF(16, 8, 16, 16);
    if (screen.height() > screen.width())
        return QMarginsF(8, 8, 8, 16);
    return QMarginsF(16, 8, 16, 16);
}

QRectF AppSnackBarConstants::toastRect(const QSizeF &screen,
                                       const std::function<qreal(qreal)> &heightForWidth)
{
    const QMarginsF m = outerMarginFor(screen);
    const qreal available = std::max<qreal>(0, screen.width() - m.left() - m.right());
    const qreal width = screen.width() >= wideFrom ? std::min(maxWidth, available) : available;
    const qreal height = std::min(maxHeight, heightForWidth(width));
    const qreal left = m.left() + (available - width) / 2;
    return QRectF(left, screen.height() - m.bottom() - height, width, height);
}
