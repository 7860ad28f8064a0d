#pragma once

#include "features/calculator/utils/tank3d_geometry.h"
#include "features/features_namespace.h"
#include "ui/theme/tank_drawing_palette.h"

#include <QColor>
#include <QPen>
#include <QPainterPath>
#include <QPolygonF>

#include <array>
#include <vector>

class QPainter;

namespace features::calculator {

// What every drawing step of one paint shares: the canvas, the fit and the three strokes.
struct Tank3DPaintContext {
    QPainter *canvas = nullptr;
    Tank3DProjection projection;
    const TankDrawingPalette *palette = nullptr;
    QPen edgePen;
    QPen highlightPen;
    QPen shadowPen;
    // The part of the canvas this pass fills, in the canvas's coordinates: a band of a drawing
    // painted band by band skips what lies wholly outside it.
    QRectF visibleArea;

    static Tank3DPaintContext make(QPainter *canvas, const Tank3DProjection &projection,
                                   const TankDrawingPalette &palette, const QRectF &visibleArea);
    double scale() const { return projection.scale; }
    QPointF project(double x, double y, double z) const { return projection.project(x, y, z); }
    // The quieter outline of small panels and of the roof.
    QPen softEdgePen() const;
    // Whether anything drawn over the quadrilateral `corners` (its outline included) can show.
    bool reachesVisibleArea(const std::array<QPointF, 4> &corners) const;
};

// The shades of a panel colour: white or black laid over it.
struct Tank3DPanelShades {
    QColor base;
    QColor deep;
    QColor bright;
    QColor light;
    QColor dark;

    static Tank3DPanelShades of(const QColor &base, const TankDrawingPalette &palette);
};

// The right wall is the plane y = a (its span runs along x), the left wall the plane x = b.
enum class Tank3DWallSide { right, left };

// One cell of a wall: its projected corners P0 (start, lower), P1 (end, lower), P2 (end, upper),
// P3 (start, upper) and where it lies on its wall, in modules.
struct Tank3DWallCell {
    Tank3DWallSide side = Tank3DWallSide::right;
    std::array<QPointF, 4> corners;
    double spanStart = 0;
    double planePosition = 0;
    double heightStart = 0;
    double span = 0;
    double height = 0;
};

class Tank3DPainterModularPanel {
public:
    // Fill, outline and bevel of one wall panel; true when it was drawn in its full form (the
    // caller then stamps its relief), false when it was too small for more than an outline.
    static bool drawModularPanel(const Tank3DPaintContext &context, const QColor &wallFill,
                                 const Tank3DWallCell &cell);
};

class Tank3DPainterRoof {
public:
    static void drawRoofPanels(const Tank3DPaintContext &context, const QColor &roofFill,
                               double bExtent, double aExtent, double hExtent);
};

// One wall panel's relief (star, medallion, ribs, bolt holes), built relative to the panel's lower
// start corner so that every panel of the same size draws it translated.
class Tank3DWallDetailStamp {
public:
    static Tank3DWallDetailStamp build(const Tank3DPaintContext &context, const QColor &wallFill,
                                       Tank3DWallSide side, double panelHeight, double panelSpan);
    void paint(QPainter &canvas, const QPointF &origin) const;

private:
    bool empty_ = true;
    QPen shadowPen_;
    QPen highlightPen_;
    QPen groovePen_;
    QColor starDark_;
    QColor starLight_;
    QColor ribFill_;
    QBrush medallionFill_;
    QColor holeFill_;
    QPainterPath outerStar_;
    QPainterPath innerStar_;
    QPainterPath medallion_;
    QPolygonF medallionRim_;
    QPolygonF medallionHalo_;
    std::array<QPolygonF, 4> ribBands_;
    std::array<QPolygonF, 4> ribGrooves_;
    std::vector<QPointF> holes_;
};

// The four panel shapes a wall can have: whole, and shortened by a trailing half module along its
// span, its height or both.
struct Tank3DWallDetailStamps {
    Tank3DWallDetailStamp full;
    Tank3DWallDetailStamp trailingSpan;
    Tank3DWallDetailStamp trailingHeight;
    Tank3DWallDetailStamp trailingBoth;

    static Tank3DWallDetailStamps build(const Tank3DPaintContext &context, const QColor &wallFill,
                                        Tank3DWallSide side, double trailingSpanSize,
                                        double trailingHeightSize);
    const Tank3DWallDetailStamp &forCell(bool lastSpanCell, bool lastHeightCell) const;
};

} // namespace features::calculator
