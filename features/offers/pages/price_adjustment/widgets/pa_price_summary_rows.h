#pragma once

#include "features/features_namespace.h"

#include <QWidget>

namespace features::offers {

// The two price rows of the price card and the collapsed summary bar: excl. VAT and incl. VAT,
// each a label at the left and the amount with its currency code at the right, on one baseline.
// Below cost both amounts turn red.
class PaPriceSummaryRows : public QWidget {
    Q_OBJECT

public:
    explicit PaPriceSummaryRows(int rowGap, QWidget *parent = nullptr);

    void setPrices(const QString &currencyCode, double exclVat, double inclVat, bool isBelowCost);

    QString exclVatLabel() const;
    QString exclVatAmount() const;
    QString inclVatLabel() const;
    QString inclVatAmount() const;
    bool isBelowCost() const { return isBelowCost_; }

private:
    void relabel();

    class Row;
    Row *exclVat_;
    Row *inclVat_;
    QString currencyCode_;
    double exclVatValue_ = 0;
    double inclVatValue_ = 0;
    bool isBelowCost_ = false;
};

} // namespace features::offers
