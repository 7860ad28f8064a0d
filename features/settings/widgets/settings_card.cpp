/*
 * Stacks a section header over a borderless list card, 4 pixels apart, and puts the given widgets
 * into one column inside that card. The whole tree is built once, in the constructor.
 */
#include "features/features_namespace.h"
#include "features/settings/widgets/settings_card.h"

#include "common/dashboard/dashboard_list_card.h"
#include "common/dashboard/dashboard_section_header.h"

#include <QVBoxLayout>

namespace features::settings {

SettingsCard::SettingsCard(const QString &titleKey, const QList<QWidget *> &children, QMargins contentInsets,
                           QWidget *parent)
    : QWidget(parent)
{
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(4);
    DashboardSectionHeader::Options header;
    header.titleKey = titleKey;
    header.insets = QMargins(12, 0, 4, 0);
    column->addWidget(new DashboardSectionHeader(header));
    auto *content = new QWidget;
    auto *contentColumn = new QVBoxLayout(content);
    contentColumn->setContentsMargins(0, 0, 0, 0);
    contentColumn->setSpacing(8);
    // Adding a child reparents it to the content widget, so the caller hands over ownership; the
    // order of the list is the order on screen.
    for (QWidget *child : children)
        contentColumn->addWidget(child);
    card_ = new DashboardListCard(content, {}, contentInsets, std::nullopt, /*withBorder*/ false);
    column->addWidget(card_);
}

} // namespace features::settings
