#pragma once

#include "features/features_namespace.h"

#include <QRectF>
#include <QSizeF>

#include <functional>

class QImage;
class QPainter;

namespace features::calculator {

// The isometric drawing of one tank: the two walls facing the viewer divided into module panels,
// the roof divided into roof panels, and the markers "a", "b" and "h". It reads nothing but its
// inputs, so the screen, the documents and the share image all draw the same picture.
class Tank3DPainter {
public:
    Tank3DPainter(double bExtent, double aExtent, double hExtent, bool isDark, bool isExport,
                  double marginPercent, double labelFontSize);

    // Draws into a canvas of `size` pixels; paints no background. A tank without a positive
    // size on every axis is no tank: nothing is drawn.
    // A plain raster image is painted in horizontal bands on the thread pool; the pixels are the
    // same as those of one pass.
    void paint(QPainter &canvas, QSizeF size) const;
    // The same, onto a canvas whose pixels are not set yet: each band clears its own rows to
    // transparent first, on its own thread, instead of the caller clearing the whole image.
    // `painted`, when given, is called with the image and each run of its rows (device pixels)
    // as soon as they are final, on the thread that painted them: what is made of the drawing
    // row by row is made on the bands' threads too.
    using RowsPainted = std::function<void(const QImage &image, int top, int rows)>;
    void paintOverCleared(QPainter &canvas, QSizeF size, const RowsPainted &painted = {}) const;
    // The same drawing in one pass on the calling thread, whatever the canvas.
    void paintInOnePass(QPainter &canvas, QSizeF size) const;
    // Where the drawing on a canvas of `size` may set pixels: its box, markers and labels with room
    // for their strokes; worked out from the fit alone, nothing is painted. Empty when nothing is
    // drawn. What lies outside is left as it was by every paint of this tank at this size.
    QRectF reach(QSizeF size) const;

    double bExtent() const { return bExtent_; }
    double aExtent() const { return aExtent_; }
    double hExtent() const { return hExtent_; }

private:
    void paintBanded(QPainter &canvas, QSizeF size, bool clear, const RowsPainted &painted = {}) const;
    void paintScene(QPainter &canvas, QSizeF size, const QRectF &visibleArea) const;

    double bExtent_;
    double aExtent_;
    double hExtent_;
    bool isDark_;
    bool isExport_;
    double marginPercent_;
    double labelFontSize_;
};

} // namespace features::calculator
