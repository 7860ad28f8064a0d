#include "features/features_namespace.h"
#include "features/announcements/widgets/announcements_page_skeleton.h"

#include "common/dashboard/dashboard_list_card.h"
#include "common/lists/gradient_skeleton_block.h"
#include "common/lists/skeleton_shimmer_scope.h"

#include <QVBoxLayout>

namespace features::announcements {

namespace {

constexpr int kListRows = 4;

QWidget *card(std::initializer_list<qreal> lineHeights)
{
    auto *content = new QWidget;
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(10);
    for (qreal height : lineHeights)
        column->addWidget(new GradientSkeletonBlock(std::nullopt, height, 8));
    return new DashboardListCard(content, {}, QMargins(16, 12, 16, 12));
}

} // namespace

AnnouncementsPageSkeleton::AnnouncementsPageSkeleton(bool withCompose, QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("announcementsPageSkeleton"));
    auto *blocks = new QWidget;
    auto *column = new QVBoxLayout(blocks);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(16);
    if (withCompose) {
        column->addWidget(card({44, 96, 14}));
        column->addWidget(card({44}));
        column->addWidget(card({14, 18, 36}));
        column->addWidget(new GradientSkeletonBlock(std::nullopt, 48, 12));
    }
    auto *list = new QWidget;
    auto *rows = new QVBoxLayout(list);
    rows->setContentsMargins(0, 0, 0, 0);
    rows->setSpacing(14);
    for (int i = 0; i < kListRows; ++i) {
        rows->addWidget(new GradientSkeletonBlock(std::nullopt, 16, 6));
        rows->addWidget(new GradientSkeletonBlock(std::nullopt, 12, 6));
    }
    column->addWidget(new DashboardListCard(list, {}, QMargins(16, 12, 16, 12)));
    column->addStretch(1);
    auto *frame = new QVBoxLayout(this);
    frame->setContentsMargins(0, 0, 0, 0);
    frame->addWidget(new SkeletonShimmerScope(blocks));
}

} // namespace features::announcements
