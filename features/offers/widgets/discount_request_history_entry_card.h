#pragma once

#include "features/features_namespace.h"
#include "features/offers/models/discount_request.h"
#include "features/offers/models/offer_detail_info_row.h"

#include <QList>
#include <QWidget>

#include <functional>

namespace features::offers {

class OfferDetailInfoRowWidget;
class OfferListDiscountRequestBadge;

// One answered discount request of an offer: its number, state badge and request time, then
// who asked whom, when and by whom it was answered, and the reasons.
class DiscountRequestHistoryEntryCard : public QWidget {
    Q_OBJECT

public:
    // A user id to the name shown for it.
    using NameOf = std::function<QString(const QString &userId)>;

    static constexpr int kCornerRadius = 18;

    DiscountRequestHistoryEntryCard(DiscountRequest request, int number, bool showNumber,
                                    QString languageCode, int labelWidth, NameOf nameOf,
                                    QWidget *parent = nullptr);

    // The translation keys of every label a card may show, for one label column over all cards.
    static QStringList rowLabelKeys();
    // The card's lines, labels translated.
    static QList<OfferDetailInfoRow> rows(const DiscountRequest &request, const QString &languageCode,
                                          const NameOf &nameOf);

    const DiscountRequest &request() const { return request_; }
    // Empty when the card is not numbered.
    QString numberText() const;
    QString requestedAtText() const;
    OfferListDiscountRequestBadge *badge() const { return badge_; }
    QList<OfferDetailInfoRowWidget *> rowWidgets() const { return rowWidgets_; }

private:
    DiscountRequest request_;
    QString numberText_;
    QString requestedAtText_;
    OfferListDiscountRequestBadge *badge_ = nullptr;
    QList<OfferDetailInfoRowWidget *> rowWidgets_;
};

} // namespace features::offers
