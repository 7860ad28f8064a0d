/*
 * Lays out one placeholder row from fixed-height shimmer blocks, a block on the left and three
 * lines to its right.
 */
#include "common/common_namespace.h"
#include "common/lists/app_vyrel_list_row_skeleton.h"

#include "common/lists/gradient_skeleton_block.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

namespace common {

AppVyrelListRowSkeleton::AppVyrelListRowSkeleton(QWidget *parent)
    : QWidget(parent)
{
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(16, 12, 16, 12);
    row->setSpacing(12);
    row->addWidget(new GradientSkeletonBlock(58, 48, 8), 0, Qt::AlignTop);
    auto *lines = new QVBoxLayout;
    // The lines add up to 14 + 8 + 10 + 8 + 10 = 50 px, so with the 12 px margins a row asks for
    // 74 px.
    lines->setSpacing(0);
    lines->addWidget(new GradientSkeletonBlock(std::nullopt, 14));
    lines->addSpacing(8);
    lines->addWidget(new GradientSkeletonBlock(160, 10), 0, Qt::AlignLeft);
    lines->addSpacing(8);
    lines->addWidget(new GradientSkeletonBlock(100, 10), 0, Qt::AlignLeft);
    row->addLayout(lines, 1);
}

} // namespace common
