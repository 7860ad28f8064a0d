/*
 * Stateless helpers that give blocks a corner radius and highlight colour.
 */
#pragma once

#include "ui/ui_namespace.h"

#include <QColor>

namespace ui {

class SkeletonConstants {
public:
    static qreal tallBlockBorderRadius(qreal blockHeight);
    static QColor highlightFill(bool dark);
};

} // namespace ui
