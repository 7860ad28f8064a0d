/*
 * Stacks the given link widgets as rows of one VyrelItemGroup, each wrapped in a ripple that is
 * told whether it is first or last.
 */
#include "common/common_namespace.h"
#include "common/selection/app_shortcut_group.h"

#include "common/widgets/app_vyrel_item_ripple.h"
#include "common/widgets/vyrel_item_group.h"

#include <QVBoxLayout>

namespace common {

AppShortcutGroup::AppShortcutGroup(const QList<QWidget *> &links, bool framed, QWidget *parent)
    : QWidget(parent)
    , count_(int(links.size()))
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    // Without links group_ stays null, which sizeHint reads as the empty case.
    if (links.isEmpty()) {
        setFixedSize(0, 0);
        setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
        return;
    }
    group_ = new VyrelItemGroup;
    group_->setFramed(framed);
    group_->setEdgeSpacing(2);
    for (int i = 0; i < links.size(); ++i) {
        auto *ripple = new AppVyrelItemRipple(links.at(i));
        // Three links give (true, false), (false, false), (false, true); a single link is both
        // first and last.
        ripple->setGroupPosition(i == 0, i == links.size() - 1);
        ripple->setContentsMargins(0, 2, 0, 2);
        group_->addRow(ripple);
    }
    layout->addWidget(group_);
}

QSize AppShortcutGroup::sizeHint() const
{
    return group_ ? QWidget::sizeHint() : QSize(0, 0);
}

} // namespace common
