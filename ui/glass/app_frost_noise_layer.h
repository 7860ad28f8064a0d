#pragma once

#include <QWidget>

// The glass grain over an area: the noise tile repeated from the top-left corner, one tile
// pixel per logical pixel, in the page colour at a faint strength. Takes no pointer input.
class AppFrostNoiseLayer : public QWidget {
    Q_OBJECT

public:
    explicit AppFrostNoiseLayer(bool dark, QWidget *parent = nullptr);

    void setDark(bool dark);
    static void paint(QPainter &painter, const QRectF &area, bool dark);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    bool dark_;
};
