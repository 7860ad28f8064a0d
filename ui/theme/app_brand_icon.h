#pragma once

#include "ui/ui_namespace.h"

#include <QWidget>

namespace ui {

// The application icon (assets/images/app_icon.png) in a square box of the given side.
class AppBrandIcon : public QWidget {
    Q_OBJECT

public:
    explicit AppBrandIcon(qreal size, QWidget *parent = nullptr);

    static QPixmap pixmap(qreal size, qreal devicePixelRatio);
    static QString assetPath();
    // The icon ready-scaled to `pixels` (assets/images/app_icon_<pixels>.png), for the sizes the
    // screens show at the usual pixel ratios; a path that does not exist for any other size.
    static QString prescaledAssetPath(int pixels);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    qreal size_;
};

} // namespace ui
