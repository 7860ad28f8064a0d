/*
 * Builds its rows once, links from the entries first and then the extra rows, and hands them to a
 * frameless shortcut group. links_ serves the lookup by key, while rows_ holds both kinds and
 * decides whether the group is empty.
 */
#include "features/features_namespace.h"
#include "features/settings/widgets/settings_nav_links_group.h"

#include "common/selection/app_shortcut_group.h"
#include "features/settings/widgets/settings_nav_link.h"

#include <QVBoxLayout>

namespace features::settings {

SettingsNavLinksGroup::SettingsNavLinksGroup(const QList<SettingsNavLinkEntry> &entries,
                                             const QList<RowBuilder> &extraRows, QWidget *parent)
    : QWidget(parent)
{
    for (const SettingsNavLinkEntry &entry : entries) {
        auto *link = new SettingsNavLink(entry);
        links_.append(link);
        rows_.append(link);
    }
    for (const RowBuilder &build : extraRows) {
        // An empty builder and one that returns null are both skipped, so a builder can leave its
        // row out.
        if (QWidget *row = build ? build() : nullptr)
            rows_.append(row);
    }
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    if (rows_.isEmpty()) {
        setFixedSize(0, 0);
        setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
        hide();
        return;
    }
    layout->addWidget(new AppShortcutGroup(rows_, /*framed*/ false));
}

SettingsNavLink *SettingsNavLinksGroup::link(const QString &labelKey) const
{
    for (SettingsNavLink *link : links_) {
        // With duplicate keys the first entry wins.
        if (link->entry().labelKey == labelKey)
            return link;
    }
    return nullptr;
}

QSize SettingsNavLinksGroup::sizeHint() const
{
    // Keeps the hint at zero for an empty group, matching the fixed size set in the constructor.
    return rows_.isEmpty() ? QSize(0, 0) : QWidget::sizeHint();
}

} // namespace features::settings
