#pragma once

#include "features/calculator/domain/bom_item.h"
#include "features/features_namespace.h"

#include <QColor>
#include <QString>

namespace features::calculator {

// The five formatted figures of one bill-of-materials line.
struct BomRowDisplay {
    QString thickness;
    QString quantity;
    QString weight;
    QString unitPrice;
    QString total;

    friend bool operator==(const BomRowDisplay &, const BomRowDisplay &) = default;
};

// A line's weight as the workshop writes it: two decimals with a decimal comma, a whole weight
// without its ",00", no thousands separator, then " kg"; "-" for no weight.
QString formatBomRowWeight(double weightKg);
// The figures of `item` in the current language; prices always in Turkish notation.
BomRowDisplay formatBomRowDisplay(const BomItem &item);
// The ground of the row at `rowIndex` in the current theme: odd rows are striped.
QColor bomRowBackground(int rowIndex);

} // namespace features::calculator
