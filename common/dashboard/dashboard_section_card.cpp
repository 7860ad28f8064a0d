/*
 * Stacks a caption and a card in one column and hands the content widget to the card, whose layout
 * becomes its owner. The empty tap action keeps the card from being pressable, so only the content
 * itself reacts to input.
 */
#include "common/dashboard/dashboard_section_card.h"

#include "common/dashboard/dashboard_list_card.h"
#include "common/dashboard/dashboard_section_header.h"

#include <QVBoxLayout>

namespace common {

DashboardSectionCard::DashboardSectionCard(const QString &titleKey, QWidget *child, QMargins contentInsets,
                                           QWidget *parent)
    : QWidget(parent)
    , titleKey_(titleKey)
    , child_(child)
{
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    DashboardSectionHeader::Options header;
    header.titleKey = titleKey;
    header.insets = QMargins(12, 0, 4, 8);
    column->addWidget(new DashboardSectionHeader(header));
    column->addWidget(new DashboardListCard(child, {}, contentInsets));
}

} // namespace common
