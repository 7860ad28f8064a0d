#pragma once

#include "features/features_namespace.h"
#include "features/offers/models/offer_detail_info_row.h"

#include <QWidget>

class QLabel;

namespace features::offers {

// One line of a detail section card: the label in a column of the card's shared width, then
// the value aligned to the end. A dialable phone is pressed to dial; a selectable value can be
// selected and copied.
class OfferDetailInfoRowWidget : public QWidget {
    Q_OBJECT

public:
    static constexpr int kMinHeight = 40;
    static constexpr int kGap = 12;

    OfferDetailInfoRowWidget(const OfferDetailInfoRow &row, int labelWidth, bool isFirst,
                             bool isLast, QWidget *parent = nullptr);

    const OfferDetailInfoRow &row() const { return row_; }
    bool canDial() const { return canDial_; }
    bool isValueSelectable() const;
    QLabel *labelWidget() const { return label_; }
    QLabel *valueWidget() const { return value_; }
    // Dials the row's number: what a press on a dialable value does.
    void dial();
    // Puts the whole value on the clipboard: what the value's one menu entry does.
    void copyValue();

private:
    void applyColors();

    OfferDetailInfoRow row_;
    bool canDial_;
    QLabel *label_;
    QLabel *value_;
};

} // namespace features::offers
