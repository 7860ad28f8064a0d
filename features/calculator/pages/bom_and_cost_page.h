#pragma once

#include "features/calculator/domain/bom_item.h"
#include "features/calculator/utils/bom_row_format.h"
#include "features/features_namespace.h"

#include <QList>
#include <QWidget>

namespace features::calculator {

class BomTable;

// The bill of materials of the tank set in the configurator, line by line with thickness,
// quantity, weight, unit price and total in lira, under it the sheet weight and the total cost.
// Managers only: for anyone else the page shows a refusal and computes nothing. It shows the
// tank as it was when the page was built (the configurator is covered meanwhile).
class BomAndCostPage : public QWidget {
    Q_OBJECT

public:
    explicit BomAndCostPage(QWidget *parent = nullptr);

    bool isRefused() const { return table_ == nullptr; }
    // Null when refused.
    BomTable *table() const { return table_; }

private:
    BomTable *table_ = nullptr;
};

// The table of the page: header, striped item rows, footer; at least 700 px wide.
class BomTable : public QWidget {
    Q_OBJECT

public:
    static constexpr int kMinimumWidth = 700;

    BomTable(QList<BomItem> items, double totalCostTl, double totalSheetWeightKg, QWidget *parent = nullptr);

    const QList<BomItem> &items() const { return items_; }
    QList<BomRowDisplay> rows() const;
    // The footer's figures as shown.
    QString sheetWeightText() const;
    QString totalCostText() const;
    // Where row `index` is drawn.
    QRect rowRect(int index) const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    int headerHeight() const;
    int rowHeight() const;
    int footerHeight() const;

    QList<BomItem> items_;
    double totalCostTl_;
    double totalSheetWeightKg_;
};

} // namespace features::calculator
