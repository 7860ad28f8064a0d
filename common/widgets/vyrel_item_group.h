#pragma once

#include "common/common_namespace.h"

#include <QList>
#include <QWidget>

class QVBoxLayout;

namespace common {

// The kit's item group: rows stacked on one card (the card colour in an 18 px rounded shape)
// with full-width dividers between them. Framed groups also get a thin border.
class VyrelItemGroup : public QWidget {
    Q_OBJECT

public:
    explicit VyrelItemGroup(QWidget *parent = nullptr);

    void addRow(QWidget *row);
    void clearRows();
    const QList<QWidget *> &rows() const { return rows_; }

    void setFramed(bool framed);
    bool isFramed() const { return framed_; }
    // Extra space above the first and below the last row.
    void setEdgeSpacing(int spacing);

    static constexpr qreal kRadius = 18;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QVBoxLayout *column_;
    QList<QWidget *> rows_;
    bool framed_ = false;
};

} // namespace common
