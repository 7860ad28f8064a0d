/*
 * Stacks a caption and a list card in one column and passes the caller's title, trailing control
 * and content on to them.
 */
#include "features/calculator/widgets/tc_dashboard_panel.h"

#include "common/dashboard/dashboard_list_card.h"
#include "common/dashboard/dashboard_section_header.h"

#include <QVBoxLayout>

namespace features::calculator {

TcDashboardPanel::TcDashboardPanel(const QString &titleKey, QWidget *content, QWidget *trailing,
                                   QMargins insets, QWidget *parent)
    : QWidget(parent)
    , content_(content)
{
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(4);
    DashboardSectionHeader::Options caption;
    caption.titleKey = titleKey;
    caption.trailing = trailing;
    // The caption keeps its own side insets; the caller's `insets` go to the card alone.
    caption.insets = QMargins(4, 0, 4, 0);
    caption.fontWeight = 500;
    column->addWidget(new DashboardSectionHeader(caption));
    // Kept for card(), through which a derived panel can reach the frame around its content.
    card_ = new DashboardListCard(content, {}, insets, std::nullopt, false);
    column->addWidget(card_);
}

} // namespace features::calculator
