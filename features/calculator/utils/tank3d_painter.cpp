#include "features/calculator/utils/tank3d_painter.h"

#include "features/calculator/utils/tank3d_panel_drawing.h"

#include <QFont>
#include <QFontMetricsF>
#include <QImage>
#include <QPaintEngine>
#include <QPainter>
#include <QPolygonF>
#include <QThreadPool>
#include <QtConcurrent/QtConcurrentMap>

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>

namespace features::calculator {

namespace {

struct Tank3DPaintScene {
    Tank3DPaintContext context;
    double bExtent = 0;
    double aExtent = 0;
    double hExtent = 0;
    QList<double> xCuts;
    QList<double> yCuts;
    QList<double> zCuts;
};

// One wall: panels column by column from the span's start, each column from the floor up.
void paintWallPanels(const Tank3DPaintScene &scene, Tank3DWallSide side)
{
    const Tank3DPaintContext &context = scene.context;
    const bool right = side == Tank3DWallSide::right;
    const QList<double> &spanCuts = right ? scene.xCuts : scene.yCuts;
    const QColor &fill = right ? context.palette->rightWallFill : context.palette->leftWallFill;
    const double plane = right ? scene.aExtent : scene.bExtent;
    const Tank3DWallDetailStamps stamps = Tank3DWallDetailStamps::build(
        context, fill, side, tank3DTrailingCellSize(spanCuts), tank3DTrailingCellSize(scene.zCuts));
    const auto at = [&](double u, double z) {
        return right ? context.project(u, plane, z) : context.project(plane, u, z);
    };

    for (qsizetype i = 0; i + 1 < spanCuts.size(); ++i) {
        const double u0 = spanCuts.at(i);
        const double u1 = spanCuts.at(i + 1);
        for (qsizetype j = 0; j + 1 < scene.zCuts.size(); ++j) {
            const double z0 = scene.zCuts.at(j);
            const double z1 = scene.zCuts.at(j + 1);
            Tank3DWallCell cell;
            cell.side = side;
            cell.corners = {at(u0, z0), at(u1, z0), at(u1, z1), at(u0, z1)};
            if (!context.reachesVisibleArea(cell.corners))
                continue;
            cell.spanStart = u0;
            cell.planePosition = plane;
            cell.heightStart = z0;
            cell.span = u1 - u0;
            cell.height = z1 - z0;
            if (!Tank3DPainterModularPanel::drawModularPanel(context, fill, cell))
                continue;
            const bool lastSpan = i + 2 == spanCuts.size();
            const bool lastHeight = j + 2 == scene.zCuts.size();
            stamps.forCell(lastSpan, lastHeight).paint(*context.canvas, cell.corners[0]);
        }
    }
}

struct DimensionStyle {
    double fontSize = 12;
    const TankDrawingPalette *palette = nullptr;
};

void drawDimensionLine(QPainter &canvas, const DimensionStyle &style, QPointF p, QPointF q)
{
    canvas.setBrush(Qt::NoBrush);
    canvas.setPen(QPen(style.palette->markerLine, style.palette->markerLineWidth));
    canvas.drawLine(p, q);
    const double length = std::hypot(q.x() - p.x(), q.y() - p.y());
    if (!(length > 0))
        return;
    const QPointF n = QPointF(-(q.y() - p.y()), q.x() - p.x()) / length * (0.33 * style.fontSize);
    canvas.drawLine(p - n, p + n);
    canvas.drawLine(q - n, q + n);
}

void drawDimensionLabel(QPainter &canvas, const DimensionStyle &style, const QString &text, QPointF centre)
{
    QFont font;
    font.setPixelSize(std::max(1, int(std::lround(style.fontSize))));
    font.setWeight(QFont::Bold);
    const QFontMetricsF metrics(font);
    const double textWidth = metrics.horizontalAdvance(text);
    const double textHeight = metrics.height();
    const double boxWidth = textWidth + 1.1 * style.fontSize;
    const double boxHeight = textHeight + 0.45 * style.fontSize;
    const QRectF box(centre.x() - boxWidth / 2, centre.y() - boxHeight / 2, boxWidth, boxHeight);

    canvas.setPen(Qt::NoPen);
    canvas.setBrush(style.palette->markerBoxFill);
    canvas.drawRoundedRect(box, 5, 5);
    canvas.setBrush(Qt::NoBrush);
    canvas.setPen(QPen(style.palette->markerBoxOutline, 0.8));
    canvas.drawRoundedRect(box, 5, 5);

    canvas.setFont(font);
    canvas.setPen(style.palette->markerText);
    const QRectF textBox(centre.x() - textWidth / 2, centre.y() - textHeight / 2, textWidth, textHeight);
    canvas.drawText(textBox, Qt::AlignLeft | Qt::AlignTop | Qt::TextDontClip, text);
}

void paintShiftedDimension(QPainter &canvas, const DimensionStyle &style, const QString &text, QPointF from,
                           QPointF to, double shift)
{
    const QPointF offset(shift, 0);
    const QPointF p = from + offset;
    const QPointF q = to + offset;
    drawDimensionLine(canvas, style, p, q);
    drawDimensionLabel(canvas, style, text, (p + q) / 2);
}

// The markers "b", "a" and "h": each a line beside an edge of the box, moved sideways by `shift`.
struct DimensionMarker {
    QString text;
    QPointF from;
    QPointF to;
    double shift = 0;
};

std::array<DimensionMarker, 3> dimensionMarkers(const Tank3DProjection &projection, double bExtent, double aExtent,
                                                double hExtent, double labelFontSize)
{
    const double f = labelFontSize;
    const double t = tank3DDimensionShiftFactor(f, projection.scale);
    const double a = aExtent;
    const double b = bExtent;
    const double h = hExtent;
    return {{
        {QStringLiteral("b"), projection.project(0, a + 0.55, 0), projection.project(b, a + 0.55, 0), -1.15 * f * t},
        {QStringLiteral("a"), projection.project(b + 0.55, 0, 0), projection.project(b + 0.55, a, 0), 1.15 * f * t},
        {QStringLiteral("h"), projection.project(0, a + 0.55, 0.35), projection.project(0, a + 0.55, h + 0.3),
         2 - 0.575 * f},
    }};
}

void paintDimensionLabels(const Tank3DPaintScene &scene, double labelFontSize)
{
    const Tank3DPaintContext &context = scene.context;
    QPainter &canvas = *context.canvas;
    const DimensionStyle style{labelFontSize, context.palette};
    for (const DimensionMarker &marker :
         dimensionMarkers(context.projection, scene.bExtent, scene.aExtent, scene.hExtent, labelFontSize))
        paintShiftedDimension(canvas, style, marker.text, marker.from, marker.to, marker.shift);
}

bool isPositive(double extent)
{
    return std::isfinite(extent) && extent > 0;
}

// One band for each thread of the pool: every band repeats the panels crossing its edges, so more
// bands cost more in all (twice the bands, half as much again) for no steadier frame. A band under
// 32 rows costs more in repeated set-up than it saves.
constexpr int kMinBandRows = 32;

// The image `canvas` paints when it may be painted band by band: a plain 32-bit raster image at
// device ratio 1, without a clip, at full opacity and composed source-over, under an invertible
// transform; the band painters copy nothing else of the caller's painter.
QImage *bandableImage(const QPainter &canvas)
{
    QPaintDevice *device = canvas.device();
    const QPaintEngine *engine = canvas.paintEngine();
    if (!device || !engine || device->devType() != QInternal::Image || engine->type() != QPaintEngine::Raster)
        return nullptr;
    if (canvas.hasClipping() || canvas.opacity() != 1 || !canvas.worldTransform().isInvertible()
        || canvas.compositionMode() != QPainter::CompositionMode_SourceOver) {
        return nullptr;
    }
    auto *image = static_cast<QImage *>(device);
    const QImage::Format format = image->format();
    const bool plain = format == QImage::Format_RGB32 || format == QImage::Format_ARGB32
                       || format == QImage::Format_ARGB32_Premultiplied;
    if (!plain || image->devicePixelRatio() != 1)
        return nullptr;
    return image;
}

struct Band {
    int top = 0;
    int rows = 0;
};

QList<Band> splitIntoBands(int height)
{
    const int threads = std::max(1, QThreadPool::globalInstance()->maxThreadCount());
    const int count = std::clamp(height / kMinBandRows, 1, threads);
    QList<Band> bands;
    for (int i = 0; i < count; ++i) {
        const int top = height * i / count;
        bands.append({top, height * (i + 1) / count - top});
    }
    return bands;
}

} // namespace

Tank3DPainter::Tank3DPainter(double bExtent, double aExtent, double hExtent, bool isDark, bool isExport,
                             double marginPercent, double labelFontSize)
    : bExtent_(bExtent)
    , aExtent_(aExtent)
    , hExtent_(hExtent)
    , isDark_(isDark)
    , isExport_(isExport)
    , marginPercent_(marginPercent)
    , labelFontSize_(labelFontSize)
{
}

void Tank3DPainter::paint(QPainter &canvas, QSizeF size) const
{
    paintBanded(canvas, size, false);
}

void Tank3DPainter::paintOverCleared(QPainter &canvas, QSizeF size, const RowsPainted &painted) const
{
    paintBanded(canvas, size, true, painted);
}

namespace {

// Sets every pixel of `rows` (device pixels) to transparent, whatever the painter's transform.
void clearRows(QPainter &canvas, const QRect &rows)
{
    canvas.save();
    canvas.resetTransform();
    canvas.setCompositionMode(QPainter::CompositionMode_Source);
    canvas.fillRect(rows, Qt::transparent);
    canvas.restore();
}

} // namespace

void Tank3DPainter::paintBanded(QPainter &canvas, QSizeF size, bool clear, const RowsPainted &painted) const
{
    const bool positive = isPositive(bExtent_) && isPositive(aExtent_) && isPositive(hExtent_);
    if (!positive && !clear)
        return;
    QImage *image = bandableImage(canvas);
    const QList<Band> bands = image ? splitIntoBands(image->height()) : QList<Band>{};
    if (bands.size() < 2) {
        if (clear && canvas.device())
            clearRows(canvas, QRect(0, 0, canvas.device()->width(), canvas.device()->height()));
        paintInOnePass(canvas, size);
        if (painted && image)
            painted(*image, 0, image->height());
        return;
    }
    // Each band paints the whole image through its own painter clipped to the band's rows: one
    // painter per image is all Qt allows, so every band gets its own image over the same pixels.
    // Fills are laid out on the whole image as by a single painter and only cut at the band's edge.
    // Qt lays thin lines out against the clip, so a few dozen pixels of the thinnest outlines
    // differ from one pass; an image per band, translated, would move a hundred times as many.
    uchar *const bits = image->bits();
    const qsizetype bytesPerLine = image->bytesPerLine();
    const QTransform world = canvas.worldTransform();
    const QTransform toLogical = world.inverted();
    QtConcurrent::blockingMap(bands, [&](const Band &band) {
        QImage whole(bits, image->width(), image->height(), bytesPerLine, image->format());
        const QRect rows(0, band.top, image->width(), band.rows);
        {
            QPainter bandCanvas(&whole);
            bandCanvas.setClipRect(rows);
            if (clear)
                clearRows(bandCanvas, rows);
            if (positive) {
                bandCanvas.setRenderHints(canvas.renderHints());
                bandCanvas.setBrushOrigin(canvas.brushOrigin());
                bandCanvas.setWorldTransform(world);
                paintScene(bandCanvas, size, toLogical.mapRect(QRectF(rows)));
            }
        }
        if (painted)
            painted(whole, band.top, band.rows);
    });
}

void Tank3DPainter::paintInOnePass(QPainter &canvas, QSizeF size) const
{
    if (!isPositive(bExtent_) || !isPositive(aExtent_) || !isPositive(hExtent_))
        return;
    constexpr double everywhere = std::numeric_limits<double>::max() / 4;
    paintScene(canvas, size, QRectF(-everywhere, -everywhere, 2 * everywhere, 2 * everywhere));
}

QRectF Tank3DPainter::reach(QSizeF size) const
{
    if (!isPositive(bExtent_) || !isPositive(aExtent_) || !isPositive(hExtent_))
        return {};
    const Tank3DProjection projection = Tank3DProjection::fit(size, bExtent_, aExtent_, hExtent_, marginPercent_);
    QPolygonF points;
    for (const double x : {0.0, bExtent_})
        for (const double y : {0.0, aExtent_})
            for (const double z : {0.0, hExtent_})
                points.append(projection.project(x, y, z));
    for (const DimensionMarker &marker : dimensionMarkers(projection, bExtent_, aExtent_, hExtent_, labelFontSize_))
        points << marker.from + QPointF(marker.shift, 0) << marker.to + QPointF(marker.shift, 0);
    // A marker's label box (a letter and its padding) is well within two font sizes of its line's
    // middle, the end ticks within a third of one; the rest covers strokes and antialiased edges.
    const double room = 2 * labelFontSize_ + 4;
    return points.boundingRect().adjusted(-room, -room, room, room);
}

void Tank3DPainter::paintScene(QPainter &canvas, QSizeF size, const QRectF &visibleArea) const
{
    const TankDrawingPalette palette = TankDrawingPalette::of(isExport_, isDark_);
    Tank3DPaintScene scene;
    scene.context = Tank3DPaintContext::make(
        &canvas, Tank3DProjection::fit(size, bExtent_, aExtent_, hExtent_, marginPercent_), palette, visibleArea);
    scene.bExtent = bExtent_;
    scene.aExtent = aExtent_;
    scene.hExtent = hExtent_;
    scene.xCuts = Tank3DPainterOffsets::getOffsets(bExtent_);
    scene.yCuts = Tank3DPainterOffsets::getOffsets(aExtent_);
    scene.zCuts = Tank3DPainterOffsets::getOffsets(hExtent_);

    canvas.save();
    canvas.setRenderHint(QPainter::Antialiasing);
    canvas.setRenderHint(QPainter::TextAntialiasing);
    paintWallPanels(scene, Tank3DWallSide::right);
    paintWallPanels(scene, Tank3DWallSide::left);
    Tank3DPainterRoof::drawRoofPanels(scene.context, palette.roofFill, bExtent_, aExtent_, hExtent_);
    paintDimensionLabels(scene, labelFontSize_);
    canvas.restore();
}

} // namespace features::calculator
