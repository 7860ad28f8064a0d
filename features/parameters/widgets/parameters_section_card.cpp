/*
 * Stacks an optional caption above a card and puts the given widgets in the card in list order.
 * All of it is built once in the constructor, and the child widgets pass to the card's content
 * through its layout.
 */
#include "features/features_namespace.h"
#include "features/parameters/widgets/parameters_section_card.h"

#include "common/dashboard/dashboard_list_card.h"
#include "common/dashboard/dashboard_section_header.h"

#include <QVBoxLayout>

namespace features::parameters {

namespace {
constexpr int kHorizontalInset = 16;
constexpr int kVerticalInset = 12;
constexpr int kCaptionIndent = 12;
constexpr int kCaptionGap = 4;
} // namespace

ParametersSectionCard::ParametersSectionCard(Options options, const QList<QWidget *> &children, QWidget *parent)
    : QWidget(parent)
{
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    // header_ stays null when the title is off, so users of header() have to check it.
    if (options.showTitle) {
        DashboardSectionHeader::Options header;
        header.titleKey = options.titleKey;
        header.insets = QMargins(kCaptionIndent, 0, 0, kCaptionGap);
        // The two flags are set as opposites, so exactly one letter case is requested from the
        // header.
        header.upperCase = !options.titleCase;
        header.titleCase = options.titleCase;
        header_ = new DashboardSectionHeader(header);
        column->addWidget(header_);
    }
    auto *content = new QWidget;
    auto *rows = new QVBoxLayout(content);
    rows->setContentsMargins(0, 0, 0, 0);
    rows->setSpacing(0);
    for (QWidget *child : children)
        rows->addWidget(child);
    card_ = new DashboardListCard(content, {},
                                  QMargins(kHorizontalInset, kVerticalInset, kHorizontalInset, kVerticalInset));
    column->addWidget(card_);
}

} // namespace features::parameters
