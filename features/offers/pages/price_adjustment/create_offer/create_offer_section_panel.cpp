/*
 * Builds a form section as one column, a title 6 px above a card that wraps the given child.
 */
#include "features/features_namespace.h"
#include "features/offers/pages/price_adjustment/create_offer/create_offer_section_panel.h"

#include "common/dashboard/dashboard_list_card.h"
#include "features/offers/widgets/offer_detail_section_title.h"

#include <QVBoxLayout>

namespace features::offers {

namespace {
constexpr int kCardInset = 16;
constexpr int kTitleInset = 4;
} // namespace

CreateOfferSectionPanel::CreateOfferSectionPanel(const QString &titleKey, QWidget *child, QWidget *parent)
    : QWidget(parent)
    , child_(child)
{
    // The untranslated key names the widget, so it can be found the same way in every language.
    setObjectName(titleKey);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(6);
    auto *title = new OfferDetailSectionTitle(titleKey);
    title->setContentsMargins(kTitleInset, 0, kTitleInset, 0);
    column->addWidget(title);
    // The card's inner margin is 16 px on three sides and 12 px (16 - 4) at the bottom.
    column->addWidget(new DashboardListCard(child, {}, QMargins(kCardInset, kCardInset, kCardInset, kCardInset - 4)));
}

} // namespace features::offers
