#pragma once

#include "common/common_namespace.h"

#include <QWidget>

namespace common {

// A small status chip of list rows: 10 pt text on a tinted box with 6 px corners.
class DashboardListRowChip : public QWidget {
    Q_OBJECT

public:
    DashboardListRowChip(const QString &label, const QColor &textColor, const QColor &background,
                         int maxLines = 1, bool centred = true, int fontWeight = 600,
                         QWidget *parent = nullptr);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QFont font_() const;
    QString label_;
    QColor textColor_;
    QColor background_;
    int maxLines_;
    bool centred_;
    int weight_;
};

} // namespace common
