#pragma once

#include "features/features_namespace.h"

#include <QtGlobal>

#include <optional>

class QWidget;

namespace features::orders {

// The shimmering pieces the orders' loading outlines are made of. A radius of none takes the
// block's own rounding for its height.
class OrderSkeletonBlocks {
public:
    // A block `height` high over `fraction` of the width it is given, from the left (or the right).
    static QWidget *fraction(qreal fraction, qreal height, std::optional<qreal> radius = std::nullopt,
                             bool alignRight = false);
    // A section's title over its card.
    static QWidget *sectionTitle(qreal fraction, std::optional<qreal> radius = std::nullopt);
    // A detail line: a 108-wide label, and the value over 0.42 of what is left, on the right.
    static QWidget *infoRow(std::optional<qreal> radius = std::nullopt);
};

} // namespace features::orders
