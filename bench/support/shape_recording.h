// The shape anchor of a drawing or a page: every shape a painter hands its paint engine, recorded
// once as it came (a path with its curves, a polygon, a polyline, lines, rectangles, an ellipse, a
// line of text at its baseline, a picture) with its pen, brush, transform, clip and opacity, then
// drawn again with the same QPainter call and nothing computed. It is the least any painter of
// the same picture does: the engine's work for the same shapes, no more and no less.
#pragma once

#include <QFont>
#include <QImage>
#include <QPaintDevice>
#include <QPaintEngine>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QPolygonF>
#include <QTextItem>

#include <algorithm>
#include <memory>
#include <vector>

namespace bench {

// The clip in device coordinates; a shape drawn under none holds a null pointer.
using RecordedClip = std::shared_ptr<const QPainterPath>;

// One record type serves each kind of shape. The fields from `transform` to `clip` are the
// painter's state, filled for each shape by ShapeRecordingEngine::add(); of the fields below them,
// a draw call fills just those its kind needs and leaves the rest at their defaults, so read them
// only after checking `kind`.
struct RecordedShape {
    enum class Kind { path, polygon, convexPolygon, polyline, lines, rects, ellipse, text, image, pixmap } kind = Kind::path;
    QTransform transform;
    QPen pen;
    QBrush brush;
    QPainter::RenderHints hints;
    qreal opacity = 1;
    QPainter::CompositionMode composition = QPainter::CompositionMode_SourceOver;
    QPointF brushOrigin;
    // Shapes drawn in a row under one clip share the same object, and replay() compares these
    // pointers, not the paths. A copy per shape would make it set the clip again each time.
    RecordedClip clip;

    QPainterPath path;
    QPolygonF points;
    Qt::FillRule fillRule = Qt::OddEvenFill;
    QList<QLineF> lines;
    QList<QRectF> rects;
    // An ellipse's bounds, a picture's target.
    QRectF rect;
    // In the picture's own coordinates, unlike `rect`, so flatten() leaves it alone.
    QRectF source;
    QImage image;
    QPixmap pixmap;
    Qt::ImageConversionFlags imageFlags;
    QFont font;
    QString text;
    QPointF baseline;
};

// Stands in for a real paint engine: the painter reports state changes through updateState(),
// which keeps the latest values, and each draw call then appends a shape stamped with them.
// Nothing is rasterised.
class ShapeRecordingEngine : public QPaintEngine {
public:
    // Claiming every feature keeps QPainter from emulating some of them itself, which would hand
    // over altered shapes instead of the ones drawn.
    ShapeRecordingEngine()
        : QPaintEngine(QPaintEngine::AllFeatures)
    {
    }

    // Does not clear `shapes`, so a second painter on the same device adds to the recording.
    bool begin(QPaintDevice *) override { return true; }
    bool end() override { return true; }
    Type type() const override { return QPaintEngine::User; }

    void updateState(const QPaintEngineState &state) override
    {
        // Only the flagged parts are taken; the others keep their earlier value. The transform
        // must be read before the clips below, which are mapped through transform_.
        const QPaintEngine::DirtyFlags dirty = state.state();
        if (dirty & DirtyPen)
            pen_ = state.pen();
        if (dirty & DirtyBrush)
            brush_ = state.brush();
        if (dirty & DirtyBrushOrigin)
            brushOrigin_ = state.brushOrigin();
        if (dirty & DirtyTransform)
            transform_ = state.transform();
        if (dirty & DirtyHints)
            hints_ = state.renderHints();
        if (dirty & DirtyOpacity)
            opacity_ = state.opacity();
        if (dirty & DirtyCompositionMode)
            composition_ = state.compositionMode();
        // The painter hands a clip over in the coordinates of the transform it sends with it.
        if (dirty & DirtyClipPath)
            clipBy(state.clipOperation(), transform_.map(state.clipPath()));
        // A region is turned into a path so that both forms of clip go through clipBy() and
        // combine with each other.
        if (dirty & DirtyClipRegion) {
            QPainterPath region;
            region.addRegion(state.clipRegion());
            clipBy(state.clipOperation(), transform_.map(region));
        }
        // Comes after the clips, so the painter's own on/off state has the last word. Switching
        // off leaves clip_ in place, ready for when clipping is switched on again.
        if (dirty & DirtyClipEnabled)
            clipEnabled_ = state.isClipEnabled();
    }

    void drawPath(const QPainterPath &path) override
    {
        RecordedShape &shape = add(RecordedShape::Kind::path);
        shape.path = path;
    }

    void drawPolygon(const QPointF *points, int count, PolygonDrawMode mode) override
    {
        // Convex polygons stay a kind of their own so that replay() can make the same
        // drawConvexPolygon call, which lets an engine take a quicker way than for a general
        // polygon.
        RecordedShape &shape = add(mode == PolylineMode  ? RecordedShape::Kind::polyline
                                   : mode == ConvexMode ? RecordedShape::Kind::convexPolygon
                                                        : RecordedShape::Kind::polygon);
        // The points belong to the caller and may be gone after this call, so they are copied.
        shape.points = QPolygonF(QList<QPointF>(points, points + count));
        shape.fillRule = mode == WindingMode ? Qt::WindingFill : Qt::OddEvenFill;
    }

    void drawLines(const QLineF *lines, int count) override
    {
        RecordedShape &shape = add(RecordedShape::Kind::lines);
        shape.lines = QList<QLineF>(lines, lines + count);
    }

    void drawRects(const QRectF *rects, int count) override
    {
        RecordedShape &shape = add(RecordedShape::Kind::rects);
        shape.rects = QList<QRectF>(rects, rects + count);
    }

    void drawEllipse(const QRectF &rect) override { add(RecordedShape::Kind::ellipse).rect = rect; }

    void drawTextItem(const QPointF &p, const QTextItem &textItem) override
    {
        // Keeps the string and font, not glyphs; the text is laid out again at replay.
        RecordedShape &shape = add(RecordedShape::Kind::text);
        shape.font = textItem.font();
        shape.text = textItem.text();
        shape.baseline = p;
    }

    void drawImage(const QRectF &r, const QImage &image, const QRectF &sr, Qt::ImageConversionFlags flags) override
    {
        RecordedShape &shape = add(RecordedShape::Kind::image);
        shape.rect = r;
        // QImage shares its pixels implicitly, so this takes a reference and not a copy of them.
        shape.image = image;
        shape.source = sr;
        shape.imageFlags = flags;
    }

    void drawPixmap(const QRectF &r, const QPixmap &pixmap, const QRectF &sr) override
    {
        RecordedShape &shape = add(RecordedShape::Kind::pixmap);
        shape.rect = r;
        shape.pixmap = pixmap;
        shape.source = sr;
    }

    std::vector<RecordedShape> shapes;

private:
    // Takes a path already in device coordinates. It makes a new path object each time and never
    // alters the old one, since shapes already recorded still point to it. Intersecting x 0 to 100
    // with x 50 to 150 leaves 50 to 100; with no clip to intersect, the path itself becomes the
    // clip.
    void clipBy(Qt::ClipOperation operation, const QPainterPath &path)
    {
        clipEnabled_ = operation != Qt::NoClip;
        if (operation == Qt::NoClip)
            clip_.reset();
        else if (operation == Qt::IntersectClip && clip_)
            clip_ = std::make_shared<const QPainterPath>(clip_->intersected(path));
        else
            clip_ = std::make_shared<const QPainterPath>(path);
    }

    // The reference points into `shapes` and is good only until the next shape is added, so
    // callers fill it at once.
    RecordedShape &add(RecordedShape::Kind kind)
    {
        RecordedShape &shape = shapes.emplace_back();
        shape.kind = kind;
        shape.transform = transform_;
        shape.pen = pen_;
        shape.brush = brush_;
        shape.hints = hints_;
        shape.opacity = opacity_;
        shape.composition = composition_;
        shape.brushOrigin = brushOrigin_;
        // A clip that is switched off is recorded as none, even though clip_ still holds it.
        shape.clip = clipEnabled_ ? clip_ : nullptr;
        return shape;
    }

    QPen pen_;
    QBrush brush_;
    QPointF brushOrigin_;
    QTransform transform_;
    QPainter::RenderHints hints_;
    qreal opacity_ = 1;
    QPainter::CompositionMode composition_ = QPainter::CompositionMode_SourceOver;
    RecordedClip clip_;
    bool clipEnabled_ = false;
};

// A device of `size` units at `dpi` (a plain image's 72 by default, or a page's points) that
// keeps what is painted on it.
class ShapeRecording : public QPaintDevice {
public:
    // `dpi` must not be zero: metric() divides by it.
    explicit ShapeRecording(QSize size, int dpi = 72)
        : size_(size)
        , dpi_(dpi)
        , engine_(std::make_unique<ShapeRecordingEngine>())
    {
    }

    // The recording keeps ownership of the engine, so it must outlive any painter on it.
    QPaintEngine *paintEngine() const override { return engine_.get(); }
    const std::vector<RecordedShape> &shapes() const { return engine_->shapes; }
    qsizetype count(RecordedShape::Kind kind) const
    {
        return std::count_if(shapes().begin(), shapes().end(), [&](const RecordedShape &s) { return s.kind == kind; });
    }

    // Moves what was drawn under a mere translation to the device's own coordinates, so the
    // anchor changes no transform between shapes; call once, before timing.
    void flatten()
    {
        for (RecordedShape &shape : engine_->shapes) {
            // Transform types are ordered by complexity, so anything above a translation (scale,
            // rotation, shear, projection) keeps its transform. Clips need no move, being in
            // device coordinates already.
            if (shape.transform.type() > QTransform::TxTranslate || shape.transform.isIdentity())
                continue;
            // A copy, because the shape's transform is reset below. With a shift of (30, 10), a
            // rectangle at (5, 5) ends up at (35, 15).
            const QTransform shift = shape.transform;
            const QPointF by(shift.dx(), shift.dy());
            shape.path = shift.map(shape.path);
            shape.points = shift.map(shape.points);
            for (QLineF &line : shape.lines)
                line.translate(by);
            for (QRectF &rect : shape.rects)
                rect.translate(by);
            shape.rect.translate(by);
            shape.baseline += by;
            // Gradients and textures are laid out in the shape's coordinates and would stay behind
            // when it moves. The shift is multiplied on the right so that it applies after the
            // brush's own transform.
            if (shape.brush.gradient() || shape.brush.style() == Qt::TexturePattern)
                shape.brush.setTransform(shape.brush.transform() * shift);
            shape.transform = QTransform();
        }
    }

    // Draws every recorded shape again as it was drawn; every picture is `picture` when one is
    // given (a page whose drawing the anchor painted itself).
    void replay(QPainter &painter, const QImage *picture = nullptr) const
    {
        // Null until the first shape, which therefore sets or clears the clip whatever the painter
        // had before. Replay also replaces the painter's transform and restores neither.
        const RecordedClip *clip = nullptr;
        for (const RecordedShape &shape : engine_->shapes) {
            if (!clip || *clip != shape.clip) {
                clip = &shape.clip;
                // The clip is in device coordinates, so it has to be set under the identity. The
                // transform check further down then puts the shape's own transform back, and so
                // must stay after this block.
                painter.setTransform(QTransform());
                if (shape.clip)
                    painter.setClipPath(*shape.clip);
                else
                    painter.setClipping(false);
            }
            // setRenderHints() changes only the hints it is given, so those to clear and those to
            // set need separate calls. If the painter has antialiasing and text antialiasing on
            // and the shape only the first, `off` is text antialiasing. Like the comparisons
            // below, this spares the engine needless state changes.
            if (const QPainter::RenderHints off = painter.renderHints() & ~shape.hints)
                painter.setRenderHints(off, false);
            if (shape.hints & ~painter.renderHints())
                painter.setRenderHints(shape.hints, true);
            if (painter.transform() != shape.transform)
                painter.setTransform(shape.transform);
            if (painter.opacity() != shape.opacity)
                painter.setOpacity(shape.opacity);
            if (painter.compositionMode() != shape.composition)
                painter.setCompositionMode(shape.composition);
            if (painter.brushOrigin() != shape.brushOrigin)
                painter.setBrushOrigin(shape.brushOrigin);
            painter.setPen(shape.pen);
            painter.setBrush(shape.brush);
            switch (shape.kind) {
            case RecordedShape::Kind::path:
                painter.drawPath(shape.path);
                break;
            case RecordedShape::Kind::polygon:
                painter.drawPolygon(shape.points, shape.fillRule);
                break;
            case RecordedShape::Kind::convexPolygon:
                painter.drawConvexPolygon(shape.points);
                break;
            case RecordedShape::Kind::polyline:
                painter.drawPolyline(shape.points);
                break;
            case RecordedShape::Kind::lines:
                painter.drawLines(shape.lines);
                break;
            case RecordedShape::Kind::rects:
                painter.drawRects(shape.rects);
                break;
            case RecordedShape::Kind::ellipse:
                painter.drawEllipse(shape.rect);
                break;
            case RecordedShape::Kind::text:
                painter.setFont(shape.font);
                painter.drawText(shape.baseline, shape.text);
                break;
            case RecordedShape::Kind::image:
                // A substitute is drawn whole into the recorded target: a 400 by 200 `picture`
                // fills the same `rect` even if the recorded source was 200 by 100.
                painter.drawImage(shape.rect, picture ? *picture : shape.image,
                                  picture ? QRectF(picture->rect()) : shape.source, shape.imageFlags);
                break;
            case RecordedShape::Kind::pixmap:
                // Pixmaps are drawn as recorded, with or without `picture`.
                painter.drawPixmap(shape.rect, shape.pixmap, shape.source);
                break;
            }
        }
    }

protected:
    // The painter asks here for the device's size and resolution; the latter decides how many
    // units a font's point size takes. Millimetres follow from the units: 595 at 72 dpi give 595 *
    // 25.4 / 72, rounded to 210.
    int metric(PaintDeviceMetric metric) const override
    {
        switch (metric) {
        case PdmWidth:
            return size_.width();
        case PdmHeight:
            return size_.height();
        case PdmDepth:
            return 32;
        case PdmWidthMM:
            return qRound(size_.width() * 25.4 / dpi_);
        case PdmHeightMM:
            return qRound(size_.height() * 25.4 / dpi_);
        case PdmDpiX:
        case PdmDpiY:
        case PdmPhysicalDpiX:
        case PdmPhysicalDpiY:
            return dpi_;
        case PdmNumColors:
            return 0;
        case PdmDevicePixelRatio:
            return 1;
        case PdmDevicePixelRatioScaled:
            // The same ratio of 1 in the fixed-point form Qt uses for fractional ratios.
            return int(devicePixelRatioFScale());
        default:
            return 0;
        }
    }

private:
    QSize size_;
    int dpi_;
    std::unique_ptr<ShapeRecordingEngine> engine_;
};

} // namespace bench
