#pragma once

#include "features/features_namespace.h"

#include <QWidget>

namespace features::orders {

// An order's volume over "m³" on the grey volume tint; colours follow the theme.
class OrderListVolumeBadge : public QWidget {
    Q_OBJECT

public:
    static constexpr int kWidth = 58;
    static constexpr int kMinHeight = 40;

    explicit OrderListVolumeBadge(const QString &volumeText, QWidget *parent = nullptr);

    QString volumeText() const { return volume_; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QString volume_;
};

} // namespace features::orders
