/*
 * Turns a tank's wall and roof geometry into painter calls. One context per pass carries the
 * canvas, projection, palette and ready-made pens through the drawing steps. A wall panel is drawn
 * in two stages: fill, outline and bevel first, then, if the panel proves large enough, its relief
 * from a stamp. Stamps hold coordinates already multiplied by the context's scale and colours
 * already mixed, so they fit only the scale, palette, wall colour and side they were built with.
 * The steps set pen and brush as they go and leave them changed on the canvas.
 */
#include "features/calculator/utils/tank3d_panel_drawing.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>
#include <functional>
#include <numbers>

namespace features::calculator {

namespace {

constexpr double kPi = std::numbers::pi;
constexpr double kStrokeWidth = 0.8;
// In canvas units, not modules: it is applied after projection, so bolt holes keep this radius
// however large the tank is drawn.
constexpr double kHoleRadiusPixels = 1.1;

QColor withOpacity(QColor color, qreal opacity)
{
    color.setAlphaF(opacity);
    return color;
}

// Mixes channel by channel and ignores the alpha of both colours, so the result is opaque and
// hides what lies beneath it. With a base channel of 200, a black overlay and opacity 0.25 the
// channel becomes 150.
QColor over(const QColor &base, const QColor &overlay, qreal opacity)
{
    const auto mix = [opacity](int b, int o) { return int(std::lround(b * (1 - opacity) + o * opacity)); };
    return QColor(mix(base.red(), overlay.red()), mix(base.green(), overlay.green()),
                  mix(base.blue(), overlay.blue()));
}

QPen strokePen(const QColor &color, qreal width)
{
    QPen pen(color, width);
    // A non-cosmetic pen is scaled by the canvas's transform, so strokes keep their proportion to
    // the drawing when the canvas is scaled.
    pen.setCosmetic(false);
    return pen;
}

// Qt rasterises a closed outline wider than a pixel as one filled ring, several times dearer than
// its sides drawn as separate lines; with flat ends the lines differ from the ring's bevelled
// corners by a fraction of a pixel only.
void strokeOutline(QPainter &canvas, const QPolygonF &polygon, const QPen &stroke)
{
    canvas.setBrush(Qt::NoBrush);
    // The limit of 8 is the size of the array below and must change with it. Panel outlines have
    // four corners and may take the line path; the ribs' 22-point bands stay on this one.
    if (stroke.widthF() <= 1 || polygon.size() > 8) {
        canvas.setPen(stroke);
        canvas.drawPolygon(polygon);
        return;
    }
    QPen flat = stroke;
    flat.setCapStyle(Qt::FlatCap);
    canvas.setPen(flat);
    std::array<QLineF, 8> sides{};
    const qsizetype n = polygon.size();
    // The modulo joins the last corner to the first: four corners give the sides 0-1, 1-2, 2-3 and
    // 3-0.
    for (qsizetype i = 0; i < n; ++i)
        sides[i] = QLineF(polygon.at(i), polygon.at((i + 1) % n));
    canvas.drawLines(sides.data(), int(n));
}

// The fill is drawn without a pen so that the outline can go through strokeOutline, which picks
// the cheaper way to draw it.
void fillAndStroke(QPainter &canvas, const QPolygonF &polygon, const QBrush &fill, const QPen &stroke)
{
    canvas.setPen(Qt::NoPen);
    canvas.setBrush(fill);
    canvas.drawPolygon(polygon);
    strokeOutline(canvas, polygon, stroke);
}

// For the thin highlight and shadow pens. At their width of 0.8 strokeOutline would end in the
// same drawPolygon call.
void strokePolygon(QPainter &canvas, const QPolygonF &polygon, const QPen &stroke)
{
    canvas.setBrush(Qt::NoBrush);
    canvas.setPen(stroke);
    canvas.drawPolygon(polygon);
}

// A cell-local point (u along the span, v upward) of a wall cell on the screen.
QPointF localProject(const Tank3DPaintContext &context, const Tank3DWallCell &cell, double u, double v)
{
    // The right wall's span runs along x at a fixed y, the left wall's along y at a fixed x, so
    // the first two arguments trade places.
    if (cell.side == Tank3DWallSide::right)
        return context.project(cell.spanStart + u, cell.planePosition, cell.heightStart + v);
    return context.project(cell.planePosition, cell.spanStart + u, cell.heightStart + v);
}

// The gradient brush running from the top-left to the bottom-right of `box`.
QBrush diagonalGradient(const QRectF &box, const QList<QPair<qreal, QColor>> &stops)
{
    // The end points are in the painter's own coordinates, so a gradient built for a stamp moves
    // along when the stamp is painted translated.
    QLinearGradient gradient(box.topLeft(), box.bottomRight());
    for (const auto &[at, color] : stops)
        gradient.setColorAt(at, color);
    return QBrush(gradient);
}

// Everything a stamp's relief needs: the projections relative to the panel's lower start corner
// and the shades of its wall.
struct PanelDetailContext {
    // Takes module distances from the lower start corner, while patternProject below takes them
    // from the panel's centre. Bolt holes use the first, star, medallion and ribs the second.
    std::function<QPointF(double, double)> localProject;
    std::function<QPointF(double, double)> patternProject;
    Tank3DPanelShades shades;
    double e = 1;
    double span = 1;
    double height = 1;
};

// Angle 0 points along the span and a quarter turn points up the wall. The projection turns a
// constant radius into an ellipse on the screen.
QPointF polar(const PanelDetailContext &detail, double radius, double angle)
{
    return detail.patternProject(radius * std::cos(angle), radius * std::sin(angle));
}

// Builds a closed star with four arms on the diagonals. Each arm has a shoulder on either side of
// a tip at radius r + w, and two curves lead through a waist at radius c to the next arm. With e =
// 1 the outer star's tips lie at 0.46 and its waist at 0.22.
QPainterPath generateStarPath(const PanelDetailContext &detail, double r, double w, double c)
{
    const std::array<double, 4> theta{-3 * kPi / 4, -kPi / 4, kPi / 4, 3 * kPi / 4};
    const auto point = [&](double radius, double angle) {
        return std::array<double, 2>{radius * std::cos(angle), radius * std::sin(angle)};
    };
    const auto add = [](std::array<double, 2> a, std::array<double, 2> b) {
        return std::array<double, 2>{a[0] + b[0], a[1] + b[1]};
    };
    const auto at = [&](std::array<double, 2> p) { return detail.patternProject(p[0], p[1]); };
    const auto p1 = [&](double t) { return add(point(r, t), point(w, t - kPi / 3)); };
    const double controlRadius = r - 0.08 * detail.e;

    QPainterPath path;
    path.moveTo(at(p1(theta[0])));
    for (int i = 0; i < 4; ++i) {
        const double t = theta[i];
        // After the last arm this wraps back to -135 degrees without adding a full turn; the
        // points come from sine and cosine, so the angle's jump does no harm.
        const double next = theta[(i + 1) % 4];
        path.lineTo(at(point(r + w, t)));
        path.lineTo(at(add(point(r, t), point(w, t + kPi / 3))));
        // Projecting the control points is enough to project the whole curve, because the
        // projection is affine.
        path.quadTo(at(point(controlRadius, t + kPi / 8)), at(point(c, t + kPi / 4)));
        path.quadTo(at(point(controlRadius, next - kPi / 8)), at(p1(next)));
    }
    path.closeSubpath();
    return path;
}

QPolygonF circlePolyline(const PanelDetailContext &detail, double radius)
{
    QPolygonF points;
    // Runs to 32 inclusive, which repeats the first point: the rings are drawn as polylines, and
    // those do not close themselves.
    for (int i = 0; i <= 32; ++i)
        points.append(polar(detail, radius, 2 * kPi * i / 32));
    return points;
}

void appendHolesAlongEdge(std::vector<QPointF> &holes, const PanelDetailContext &detail, int count,
                          const std::function<std::array<double, 2>(double)> &along)
{
    for (const double t : tank3DHolePositions(count)) {
        const auto [u, v] = along(t);
        holes.push_back(detail.localProject(u, v));
    }
}

} // namespace

// Keeps pointers to the canvas and the palette, so both must outlive the context; the projection
// is copied.
Tank3DPaintContext Tank3DPaintContext::make(QPainter *canvas, const Tank3DProjection &projection,
                                            const TankDrawingPalette &palette, const QRectF &visibleArea)
{
    Tank3DPaintContext context;
    context.visibleArea = visibleArea;
    context.canvas = canvas;
    context.projection = projection;
    context.palette = &palette;
    context.edgePen = strokePen(palette.edge, palette.edgeWidth);
    context.highlightPen = strokePen(withOpacity(palette.highlight, palette.highlightOpacity), kStrokeWidth);
    context.shadowPen = strokePen(withOpacity(palette.shadow, palette.shadowOpacity), kStrokeWidth);
    return context;
}

QPen Tank3DPaintContext::softEdgePen() const
{
    return strokePen(palette->softEdge, edgePen.widthF());
}

// Compares bounding boxes, so a slanted panel may pass although only an empty corner of its box
// touches the area. The error is on the side of drawing too much.
bool Tank3DPaintContext::reachesVisibleArea(const std::array<QPointF, 4> &corners) const
{
    // Half the widest outline plus a pixel of antialiasing, generously.
    const double reach = edgePen.widthF() + 2;
    // Given a braced list, std::minmax returns copies rather than references, so the bound values
    // outlive the temporary list.
    const auto [xMin, xMax] = std::minmax({corners[0].x(), corners[1].x(), corners[2].x(), corners[3].x()});
    const auto [yMin, yMax] = std::minmax({corners[0].y(), corners[1].y(), corners[2].y(), corners[3].y()});
    return xMax + reach >= visibleArea.left() && xMin - reach <= visibleArea.right()
           && yMax + reach >= visibleArea.top() && yMin - reach <= visibleArea.bottom();
}

Tank3DPanelShades Tank3DPanelShades::of(const QColor &base, const TankDrawingPalette &palette)
{
    Tank3DPanelShades shades;
    shades.base = base;
    shades.deep = over(base, palette.shadow, palette.deepShadeOpacity);
    shades.bright = over(base, palette.highlight, palette.brightShadeOpacity);
    shades.light = over(base, palette.highlight, palette.lightShadeOpacity);
    shades.dark = over(base, palette.shadow, palette.darkShadeOpacity);
    return shades;
}

// Does not consult visibleArea, so skipping panels outside a band is up to the caller.
bool Tank3DPainterModularPanel::drawModularPanel(const Tank3DPaintContext &context, const QColor &wallFill,
                                                 const Tank3DWallCell &cell)
{
    QPainter &canvas = *context.canvas;
    const bool small = tank3DPanelIsSmall(cell.span, context.scale());
    const auto &[p0, p1, p2, p3] = cell.corners;
    fillAndStroke(canvas, QPolygonF{p0, p1, p2, p3}, wallFill, small ? context.softEdgePen() : context.edgePen);

    const double span = cell.span;
    const double height = cell.height;
    const auto local = [&](double u, double v) { return localProject(context, cell, u, v); };
    if (small) {
        strokePolygon(canvas,
                      QPolygonF{local(0.15 * span, 0.15 * height), local(0.85 * span, 0.15 * height),
                                local(0.85 * span, 0.85 * height), local(0.15 * span, 0.85 * height)},
                      context.shadowPen);
        return false;
    }

    // Taken from the shorter side so that the bevel is equally wide all round: a panel 0.5 wide
    // and 1 high gets 0.025 on every side. The bolt holes' inset in the stamp is half of this, so
    // change both together.
    const double d = 0.05 * std::min(height, span);
    const QPointF i0 = local(d, d);
    const QPointF i1 = local(span - d, d);
    const QPointF i2 = local(span - d, height - d);
    const QPointF i3 = local(d, height - d);
    const QPolygonF inner{i0, i1, i2, i3};
    strokePolygon(canvas, inner, context.shadowPen);
    strokePolygon(canvas, inner, context.highlightPen);

    // Each slope lists two outer corners and then the matching inner ones in reverse, which keeps
    // its outline from crossing itself.
    const QPolygonF lower{p0, p1, i1, i0};
    const QPolygonF endSide{p1, p2, i2, i1};
    const QPolygonF upper{p2, p3, i3, i2};
    const QPolygonF startSide{p3, p0, i0, i3};
    const Tank3DPanelShades shades = Tank3DPanelShades::of(wallFill, *context.palette);
    const auto fill = [&canvas](const QPolygonF &slope, const QColor &color) {
        canvas.setPen(Qt::NoPen);
        canvas.setBrush(color);
        canvas.drawPolygon(slope);
    };
    // Both walls are lit alike on screen: the right wall's start side faces the viewer's right.
    if (cell.side == Tank3DWallSide::right) {
        fill(upper, shades.dark);
        fill(startSide, shades.dark);
        fill(lower, shades.bright);
        fill(endSide, shades.light);
    } else {
        // The left wall's span runs to the right on the screen, so here it is the end side that
        // faces right and takes the dark shade.
        fill(upper, shades.dark);
        fill(endSide, shades.dark);
        fill(lower, shades.bright);
        fill(startSide, shades.light);
    }
    // Lines follow after all four fills, because neighbouring slopes share edges and a later fill
    // would cover half of a line drawn earlier.
    strokePolygon(canvas, lower, context.highlightPen);
    strokePolygon(canvas, endSide, context.highlightPen);
    strokePolygon(canvas, startSide, context.shadowPen);
    return true;
}

void Tank3DPainterRoof::drawRoofPanels(const Tank3DPaintContext &context, const QColor &roofFill,
                                       double bExtent, double aExtent, double hExtent)
{
    QPainter &canvas = *context.canvas;
    const QPen soft = context.softEdgePen();
    const auto at = [&](double x, double y) { return context.project(x, y, hExtent); };
    // The whole roof is filled first and without a visibility test; the panels are then laid over
    // it.
    fillAndStroke(canvas, QPolygonF{at(0, 0), at(bExtent, 0), at(bExtent, aExtent), at(0, aExtent)},
                  roofFill, soft);

    const TankDrawingPalette &palette = *context.palette;
    for (const QRectF &panel : tank3DRoofPanels(bExtent, aExtent)) {
        const double x0 = panel.left();
        const double x1 = panel.right();
        const double y0 = panel.top();
        const double y1 = panel.bottom();
        const std::array<QPointF, 4> corners{at(x0, y0), at(x1, y0), at(x1, y1), at(x0, y1)};
        if (!context.reachesVisibleArea(corners))
            continue;
        const QPolygonF outline(QList<QPointF>(corners.begin(), corners.end()));
        QBrush fill(roofFill);
        if (!palette.flatRoofPanels) {
            // normalized() matters because the far corner may project to the left of the near one,
            // and the gradient needs a true top-left corner to start from.
            const QRectF box = QRectF(at(x0, y0), at(x1, y1)).normalized();
            const auto &g = palette.roofPanelGradient;
            fill = diagonalGradient(box, {{0, g[0]}, {0.4, g[1]}, {0.7, g[2]}, {1, g[3]}});
        }
        fillAndStroke(canvas, outline, fill, soft);
    }
}

Tank3DWallDetailStamp Tank3DWallDetailStamp::build(const Tank3DPaintContext &context, const QColor &wallFill,
                                                   Tank3DWallSide side, double panelHeight, double panelSpan)
{
    const double mirror = side == Tank3DWallSide::right ? -1 : 1;
    const double e = std::min(panelHeight, panelSpan);
    const double k = kTank3DCos30;
    const double s = context.scale();

    Tank3DWallDetailStamp stamp;
    // Written as a negation so that NaN is caught as well as zero. The pattern projection divides
    // by e, so such a panel keeps an empty stamp, which paints nothing.
    if (!(e > 0))
        return stamp;

    PanelDetailContext detail;
    detail.shades = Tank3DPanelShades::of(wallFill, *context.palette);
    detail.e = e;
    detail.span = panelSpan;
    detail.height = panelHeight;
    // One module along the span moves half a module's length down the screen, to the left on the
    // right wall and to the right on the left one; height moves straight up. This has to agree
    // with the context's projection, or the relief would slide off its panel.
    detail.localProject = [=](double u, double v) { return QPointF(mirror * u * k * s, u * 0.5 * s - v * s); };
    // A distance of e / 2 from the centre reaches the panel's edge in both directions. With span
    // 0.5 and height 1, e is 0.5, and the point (0.25, 0.25) lands on the upper end corner (0.5,
    // 1).
    detail.patternProject = [=](double u, double v) {
        // Centred on the panel, in units of its smaller side, stretched to its span and height.
        const double pu = panelSpan / 2 + u * panelSpan / e;
        const double pv = panelHeight / 2 + v * panelHeight / e;
        return QPointF(mirror * pu * k * s, pu * 0.5 * s - pv * s);
    };
    const Tank3DPanelShades &shades = detail.shades;

    stamp.empty_ = false;
    stamp.shadowPen_ = context.shadowPen;
    stamp.highlightPen_ = context.highlightPen;
    stamp.groovePen_ = strokePen(withOpacity(shades.deep, 0.15), kStrokeWidth);
    stamp.starDark_ = shades.dark;
    stamp.starLight_ = shades.light;
    stamp.ribFill_ = shades.dark;
    stamp.holeFill_ = context.palette->softEdge;

    stamp.outerStar_ = generateStarPath(detail, 0.38 * e, 0.08 * e, 0.22 * e);
    stamp.innerStar_ = generateStarPath(detail, 0.35 * e, 0.055 * e, 0.19 * e);

    stamp.medallionRim_ = circlePolyline(detail, 0.13 * e);
    stamp.medallion_.addPolygon(stamp.medallionRim_);
    stamp.medallionFill_ = context.palette->flatMedallion
                               ? QBrush(shades.base)
                               : diagonalGradient(stamp.medallion_.boundingRect(),
                                                  {{0, shades.bright}, {0.5, shades.base}, {1, shades.dark}});
    stamp.medallionHalo_ = circlePolyline(detail, 0.17 * e);

    // Four short arcs centred below, at the end side, above and at the start side, each 30 degrees
    // long in steps of 3. With e = 1 a band reaches from radius 0.3325 to 0.3675, and its groove
    // runs at 0.343.
    const double r = 0.35 * e;
    const double q = 0.035 * e;
    const std::array<double, 4> ribCentres{-kPi / 2, 0.0, kPi / 2, kPi};
    for (std::size_t rib = 0; rib < ribCentres.size(); ++rib) {
        std::array<double, 11> angles{};
        for (int i = 0; i <= 10; ++i)
            angles[i] = ribCentres[rib] - kPi / 12 + (kPi / 6) * i / 10;
        QPolygonF &band = stamp.ribBands_[rib];
        for (const double a : angles)
            band.append(polar(detail, r - q / 2, a));
        // The outer arc is walked backwards so that the two arcs join into one band instead of
        // crossing.
        for (auto it = angles.rbegin(); it != angles.rend(); ++it)
            band.append(polar(detail, r + q / 2, *it));
        for (const double a : angles)
            stamp.ribGrooves_[rib].append(polar(detail, r - 0.2 * q, a));
    }

    // Half the bevel's width, which puts the holes along the middle of the slopes. The lower,
    // start and end edges get holes, the upper edge none.
    const double inset = e * 0.05 * 0.5;
    const int spanHoles = tank3DHoleCountForEdgeLength(panelSpan);
    const int heightHoles = tank3DHoleCountForEdgeLength(panelHeight);
    appendHolesAlongEdge(stamp.holes_, detail, spanHoles,
                         [&](double t) { return std::array<double, 2>{t * panelSpan, inset}; });
    appendHolesAlongEdge(stamp.holes_, detail, heightHoles,
                         [&](double t) { return std::array<double, 2>{inset, t * panelHeight}; });
    appendHolesAlongEdge(stamp.holes_, detail, heightHoles,
                         [&](double t) { return std::array<double, 2>{panelSpan - inset, t * panelHeight}; });
    return stamp;
}

// The origin is the projected lower start corner of the panel. Layers go back to front: the
// smaller light star leaves a dark rim of the larger one showing, and the medallion covers the
// middle of both.
void Tank3DWallDetailStamp::paint(QPainter &canvas, const QPointF &origin) const
{
    if (empty_)
        return;
    const QTransform unshifted = canvas.transform();
    canvas.translate(origin);

    canvas.setPen(shadowPen_);
    canvas.setBrush(starDark_);
    canvas.drawPath(outerStar_);
    canvas.setPen(highlightPen_);
    canvas.setBrush(starLight_);
    canvas.drawPath(innerStar_);

    canvas.setPen(Qt::NoPen);
    canvas.setBrush(medallionFill_);
    canvas.drawPath(medallion_);
    canvas.setBrush(Qt::NoBrush);
    canvas.setPen(shadowPen_);
    canvas.drawPolyline(medallionRim_);
    canvas.setPen(highlightPen_);
    canvas.drawPolyline(medallionHalo_);

    for (std::size_t rib = 0; rib < ribBands_.size(); ++rib) {
        fillAndStroke(canvas, ribBands_[rib], ribFill_, shadowPen_);
        canvas.setPen(groovePen_);
        canvas.drawPolyline(ribGrooves_[rib]);
    }

    canvas.setPen(Qt::NoPen);
    canvas.setBrush(holeFill_);
    for (const QPointF &hole : holes_)
        canvas.drawEllipse(hole, kHoleRadiusPixels, kHoleRadiusPixels);

    // Restoring the saved transform keeps the shift from adding up from panel to panel.
    canvas.setTransform(unshifted);
}

// A whole panel measures 1 by 1 module. The single-stamp build takes the height before the span,
// the reverse of the order here, and both are plain doubles, so a swap would compile unnoticed.
Tank3DWallDetailStamps Tank3DWallDetailStamps::build(const Tank3DPaintContext &context, const QColor &wallFill,
                                                     Tank3DWallSide side, double trailingSpanSize,
                                                     double trailingHeightSize)
{
    Tank3DWallDetailStamps stamps;
    stamps.full = Tank3DWallDetailStamp::build(context, wallFill, side, 1, 1);
    stamps.trailingSpan = Tank3DWallDetailStamp::build(context, wallFill, side, 1, trailingSpanSize);
    stamps.trailingHeight = Tank3DWallDetailStamp::build(context, wallFill, side, trailingHeightSize, 1);
    stamps.trailingBoth =
        Tank3DWallDetailStamp::build(context, wallFill, side, trailingHeightSize, trailingSpanSize);
    return stamps;
}

// Chooses by position alone, so a last cell gets a trailing stamp even where the wall ends in a
// whole module; the trailing size given to build must then be 1. For a span of 2.5 it is 0.5. The
// reference is valid only as long as this set of stamps.
const Tank3DWallDetailStamp &Tank3DWallDetailStamps::forCell(bool lastSpanCell, bool lastHeightCell) const
{
    if (lastSpanCell && lastHeightCell)
        return trailingBoth;
    if (lastSpanCell)
        return trailingSpan;
    if (lastHeightCell)
        return trailingHeight;
    return full;
}

} // namespace features::calculator
