#pragma once

#include "features/features_namespace.h"

#include <QWidget>

namespace features::offers {

// The 1 px line between two rows of a detail card, starting at the label column.
class OfferDetailRowDivider : public QWidget {
public:
    explicit OfferDetailRowDivider(const QString &objectName, QWidget *parent = nullptr);

protected:
    void paintEvent(QPaintEvent *event) override;
};

} // namespace features::offers
