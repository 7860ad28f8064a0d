/*
 * Picks a corner radius by block height, where exactly 32 already takes the larger one, and a
 * highlight fill by brightness.
 */
#include "ui/theme/skeleton_constants.h"
#include "ui/ui_namespace.h"

namespace ui {

qreal SkeletonConstants::tallBlockBorderRadius(qreal blockHeight)
{
    return blockHeight >= 32 ? 8 : 6;
}

QColor SkeletonConstants::highlightFill(bool dark)
{
    if (!dark)
        return QColor::fromRgba(0xFFF2F4F7);
    QColor c = QColor::fromRgba(0xFF7E7E88);
    c.setAlphaF(0.55);
    return c;
}

} // namespace ui
