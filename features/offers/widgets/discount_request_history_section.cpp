/*
 * Stacks one card per answered request under a section title. The label width is measured first,
 * over all labels a card may use, and then passed to each card. An empty history ends the
 * constructor early, leaving a hidden widget without cards.
 */
#include "features/features_namespace.h"
#include "features/offers/widgets/discount_request_history_section.h"

#include "core/localization/label_translation.h"
#include "features/offers/widgets/offer_detail_section_card.h"
#include "features/offers/widgets/offer_detail_section_title.h"

#include <QVBoxLayout>

namespace features::offers {

namespace {

constexpr int kCardSpacing = 12;

} // namespace

DiscountRequestHistorySection::DiscountRequestHistorySection(QList<DiscountRequest> history, QString languageCode,
                                                             DiscountRequestHistoryEntryCard::NameOf nameOf,
                                                             QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("discountRequestHistorySection"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(6);
    if (history.isEmpty()) {
        // hide() keeps the widget hidden when its parent is shown, and the zero height keeps it
        // from taking room if it is shown explicitly.
        setFixedHeight(0);
        hide();
        return;
    }
    // One label column over every card, so that the rows of all cards line up.
    QStringList labels;
    for (const QString &key : DiscountRequestHistoryEntryCard::rowLabelKeys())
        labels << LabelTranslation::translate(key);
    labelWidth_ = OfferDetailSectionCard::resolveLabelWidth(this, labels);

    auto *title = new OfferDetailSectionTitle(QStringLiteral("discount_request_history_section"));
    title->setContentsMargins(4, 0, 4, 0);
    column->addWidget(title);
    // A nested layout lets the cards stand 12 apart while the title stays 6 above them.
    auto *cards = new QVBoxLayout;
    cards->setContentsMargins(0, 0, 0, 0);
    cards->setSpacing(kCardSpacing);
    const bool numbered = history.size() > 1;
    // Counts down along the list: of three requests, index 0 gets 3 and index 2 gets 1.
    for (int i = 0; i < history.size(); ++i) {
        auto *card = new DiscountRequestHistoryEntryCard(history.at(i), int(history.size()) - i, numbered,
                                                         languageCode, labelWidth_, nameOf);
        cards_.append(card);
        cards->addWidget(card);
    }
    column->addLayout(cards);
}

} // namespace features::offers
