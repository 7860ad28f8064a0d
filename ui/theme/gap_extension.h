/*
 * Builds spacer items that hold a fixed size along one axis and can grow along the other, rounding
 * fractional sizes to whole pixels.
 */
#pragma once

#include "ui/ui_namespace.h"

#include <QSpacerItem>

namespace ui {

// Fixed spacers for layouts: `layout->addItem(GapExtension::gapH(12))`.
class GapExtension {
public:
    static QSpacerItem *gapH(qreal n)
    {
        return new QSpacerItem(0, qRound(n), QSizePolicy::Minimum, QSizePolicy::Fixed);
    }
    static QSpacerItem *gapW(qreal n)
    {
        return new QSpacerItem(qRound(n), 0, QSizePolicy::Fixed, QSizePolicy::Minimum);
    }
};

} // namespace ui
