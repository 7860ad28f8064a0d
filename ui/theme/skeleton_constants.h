#pragma once

#include <QColor>

class SkeletonConstants {
public:
    static qreal tallBlockBorderRadius(qreal blockHeight);
    static QColor highlightFill(bool dark);
};
