#pragma once

#include <QWidget>

// The application icon (assets/images/app_icon.png) in a square box of the given side.
class AppBrandIcon : public QWidget {
    Q_OBJECT

public:
    explicit AppBrandIcon(qreal size, QWidget *parent = nullptr);

    static QPixmap pixmap(qreal size, qreal devicePixelRatio);
    static QString assetPath();

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    qreal size_;
};
