/*
 * Stacks one placeholder block per given height and puts the whole stack inside a single shimmer
 * scope.
 */
#include "common/common_namespace.h"
#include "common/widgets/settings_form_skeleton.h"

#include "common/lists/gradient_skeleton_block.h"
#include "common/lists/skeleton_shimmer_scope.h"

#include <QVBoxLayout>

namespace common {

namespace {
constexpr int kBlockSpacing = 12;
constexpr qreal kRadius = 14;
} // namespace

SettingsFormSkeleton::SettingsFormSkeleton(const QList<int> &blockHeights, QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("settingsFormSkeleton"));
    auto *blocks = new QWidget;
    auto *column = new QVBoxLayout(blocks);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(kBlockSpacing);
    // Heights of 48, 48 and 120 take 48 + 12 + 48 + 12 + 120 = 240 in all.
    for (int height : blockHeights)
        column->addWidget(new GradientSkeletonBlock(std::nullopt, height, kRadius));
    // Takes the height left over, so the blocks stay at the top.
    column->addStretch(1);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(new SkeletonShimmerScope(blocks));
}

} // namespace common
