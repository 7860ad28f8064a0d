/*
 * Puts an optional caption over one child and either wraps the child in a list card or lays it
 * directly in the column. Both constructors end in the same code, the shorter one with default
 * options.
 */
#include "features/features_namespace.h"
#include "features/settings/widgets/settings_grouped_section_card.h"

#include "common/dashboard/dashboard_list_card.h"
#include "common/dashboard/dashboard_section_header.h"

#include <QVBoxLayout>

namespace features::settings {

SettingsGroupedSectionCard::SettingsGroupedSectionCard(const QString &titleKey, QWidget *child, QWidget *parent)
    : SettingsGroupedSectionCard(titleKey, child, Options{}, parent)
{
}

SettingsGroupedSectionCard::SettingsGroupedSectionCard(const QString &titleKey, QWidget *child, Options options,
                                                       QWidget *parent)
    : QWidget(parent)
    , child_(child)
{
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    // The column has no spacing, so the gap of 8 under the caption is the header's bottom inset.
    // Without a title key both are left out and the content starts at the top edge.
    if (!titleKey.isEmpty()) {
        DashboardSectionHeader::Options header;
        header.titleKey = titleKey;
        header.insets = QMargins(12, 0, 4, 8);
        column->addWidget(new DashboardSectionHeader(header));
    }
    if (options.wrapInCard) {
        card_ = new DashboardListCard(child, {}, options.contentInsets, std::nullopt, options.withBorder);
        column->addWidget(card_);
    } else {
        column->addWidget(child);
    }
}

} // namespace features::settings
