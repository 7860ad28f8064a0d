#pragma once

#include "features/features_namespace.h"
#include "features/offers/models/offer_detail_info_row.h"

#include <QList>
#include <QWidget>

namespace features::offers {

class OfferDetailInfoRowWidget;

// A titled card of label/value lines whose labels share one column width. Without rows it
// takes no space and shows no title.
class OfferDetailSectionCard : public QWidget {
    Q_OBJECT

public:
    OfferDetailSectionCard(const QString &titleKey, const QList<OfferDetailInfoRow> &rows,
                           QWidget *parent = nullptr);

    // The widest non-empty label on one line in the label style, rounded up, plus 8.
    static int resolveLabelWidth(const QWidget *context, const QStringList &labels);

    QList<OfferDetailInfoRowWidget *> rowWidgets() const { return rowWidgets_; }
    int dividerCount() const { return dividers_; }
    int labelWidth() const { return labelWidth_; }

private:
    QList<OfferDetailInfoRowWidget *> rowWidgets_;
    int dividers_ = 0;
    int labelWidth_ = 0;
};

} // namespace features::offers
