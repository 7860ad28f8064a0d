#include "features/features_namespace.h"
#include "features/settings/widgets/settings_grouped_section_card.h"

#include "common/dashboard/dashboard_list_card.h"
#include "common/dashboard/dashboard_section_header.h"

#include <QVBoxLayout>

namespace features::settings {

namespace {
constexpr int kCardInset = 16;
} // namespace

SettingsGroupedSectionCard::SettingsGroupedSectionCard(const QString &titleKey, QWidget *child, QWidget *parent)
    : QWidget(parent)
    , child_(child)
{
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    if (!titleKey.isEmpty()) {
        DashboardSectionHeader::Options header;
        header.titleKey = titleKey;
        column->addWidget(new DashboardSectionHeader(header));
    }
    column->addWidget(new DashboardListCard(child, {}, QMargins(kCardInset, kCardInset - 4, kCardInset, kCardInset - 4)));
}

} // namespace features::settings
