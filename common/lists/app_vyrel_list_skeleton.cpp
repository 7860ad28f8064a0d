/*
 * Stacks the placeholder rows in a group and puts one shimmer scope around them.
 */
#include "common/common_namespace.h"
#include "common/lists/app_vyrel_list_skeleton.h"

#include "common/lists/app_vyrel_list_row_skeleton.h"
#include "common/lists/skeleton_shimmer_scope.h"
#include "common/widgets/vyrel_item_group.h"

#include <QVBoxLayout>

namespace common {

AppVyrelListSkeleton::AppVyrelListSkeleton(QWidget *parent)
    : QWidget(parent)
{
    auto *group = new VyrelItemGroup;
    for (int i = 0; i < kRows; ++i)
        group->addRow(new AppVyrelListRowSkeleton);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    // The scope has to be an ancestor of the blocks: they look for it up the parent chain and
    // otherwise run an animation each.
    layout->addWidget(new SkeletonShimmerScope(group));
    layout->addStretch(1);
}

} // namespace common
