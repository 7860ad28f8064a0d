/*
 * Placeholder widgets whose proportions come from layout stretch factors, so they follow the width
 * they are given without resize code. The title and the detail line both take their proportional
 * bar from the same method.
 */
#include "features/orders/detail/widgets/order_skeleton_blocks.h"
#include "features/features_namespace.h"

#include "common/lists/gradient_skeleton_block.h"

#include <QHBoxLayout>

namespace features::orders {

QWidget *OrderSkeletonBlocks::fraction(qreal fraction, qreal height, std::optional<qreal> radius, bool alignRight)
{
    auto *row = new QWidget;
    auto *line = new QHBoxLayout(row);
    line->setContentsMargins(0, 0, 0, 0);
    line->setSpacing(0);
    // Stretch factors are integers, so the share is in percent: 0.42 gives the block 42 and the
    // empty stretch 100 - 42 = 58.
    const int share = qRound(fraction * 100);
    if (alignRight)
        line->addStretch(100 - share);
    line->addWidget(new GradientSkeletonBlock(std::nullopt, height, radius), share);
    if (!alignRight)
        line->addStretch(100 - share);
    return row;
}

QWidget *OrderSkeletonBlocks::sectionTitle(qreal fraction, std::optional<qreal> radius)
{
    // Qualified because the parameter `fraction` hides the method of that name.
    auto *title = OrderSkeletonBlocks::fraction(fraction, 12, radius);
    title->setContentsMargins(4, 0, 0, 4);
    return title;
}

QWidget *OrderSkeletonBlocks::infoRow(std::optional<qreal> radius)
{
    auto *row = new QWidget;
    row->setMinimumHeight(40);
    auto *line = new QHBoxLayout(row);
    line->setContentsMargins(16, 8, 16, 8);
    line->setSpacing(12);
    line->addWidget(new GradientSkeletonBlock(108, 12, radius));
    line->addWidget(fraction(0.42, 12, radius, true), 1);
    return row;
}

} // namespace features::orders
