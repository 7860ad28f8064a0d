#pragma once

#include "ui/ui_namespace.h"

#include <QWidget>

namespace ui {

// The glass grain over an area: the noise tile repeated from the top-left corner, one tile
// pixel per logical pixel, in the page colour at a faint strength. Takes no pointer input.
class AppFrostNoiseLayer : public QWidget {
    Q_OBJECT

public:
    explicit AppFrostNoiseLayer(QWidget *parent = nullptr);

    static void paint(QPainter &painter, const QRectF &area);

protected:
    void paintEvent(QPaintEvent *event) override;
};

} // namespace ui
