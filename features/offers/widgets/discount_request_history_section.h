#pragma once

#include "features/features_namespace.h"
#include "features/offers/models/discount_request.h"
#include "features/offers/widgets/discount_request_history_entry_card.h"

#include <QList>
#include <QWidget>

namespace features::offers {

// The answered discount requests of an offer, newest first, numbered so that the oldest is 1
// when there is more than one; nothing at all when there is none.
class DiscountRequestHistorySection : public QWidget {
    Q_OBJECT

public:
    // `history` in display order (DiscountRequestListBadgeResolver::resolvedHistory).
    DiscountRequestHistorySection(QList<DiscountRequest> history, QString languageCode,
                                  DiscountRequestHistoryEntryCard::NameOf nameOf, QWidget *parent = nullptr);

    QList<DiscountRequestHistoryEntryCard *> cards() const { return cards_; }
    int labelWidth() const { return labelWidth_; }

private:
    QList<DiscountRequestHistoryEntryCard *> cards_;
    int labelWidth_ = 0;
};

} // namespace features::offers
