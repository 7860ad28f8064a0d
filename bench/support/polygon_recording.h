// The polygon anchor of a drawing: every shape a painter draws, recorded once as a plain polygon
// (curves flattened) with its pen, brush and transform, then drawn again with nothing computed.
// It is the least any painter of the same picture does: the rasteriser's work per shape alone.
#pragma once

#include <QFont>
#include <QImage>
#include <QPaintDevice>
#include <QPaintEngine>
#include <QPainter>
#include <QPainterPath>
#include <QPolygonF>
#include <QTextItem>

#include <memory>
#include <vector>

namespace bench {

struct RecordedShape {
    QTransform transform;
    QPen pen;
    QBrush brush;
    QPainter::RenderHints hints;
    // A shape is a polygon, a polyline (no fill) or a line of text at a baseline.
    enum class Kind { polygon, polyline, text } kind = Kind::polygon;
    QPolygonF points;
    Qt::FillRule fillRule = Qt::OddEvenFill;
    QFont font;
    QString text;
    QPointF baseline;
};

class PolygonRecordingEngine : public QPaintEngine {
public:
    PolygonRecordingEngine()
        : QPaintEngine(QPaintEngine::AllFeatures)
    {
    }

    bool begin(QPaintDevice *) override { return true; }
    bool end() override { return true; }
    Type type() const override { return QPaintEngine::User; }

    void updateState(const QPaintEngineState &state) override
    {
        const QPaintEngine::DirtyFlags dirty = state.state();
        if (dirty & DirtyPen)
            pen_ = state.pen();
        if (dirty & DirtyBrush)
            brush_ = state.brush();
        if (dirty & DirtyTransform)
            transform_ = state.transform();
        if (dirty & DirtyHints)
            hints_ = state.renderHints();
    }

    void drawPath(const QPainterPath &path) override
    {
        RecordedShape shape = current(RecordedShape::Kind::polygon);
        shape.points = path.toFillPolygon();
        shape.fillRule = path.fillRule();
        shapes.push_back(std::move(shape));
    }

    void drawPolygon(const QPointF *points, int count, PolygonDrawMode mode) override
    {
        const bool polyline = mode == PolylineMode;
        RecordedShape shape = current(polyline ? RecordedShape::Kind::polyline : RecordedShape::Kind::polygon);
        shape.points = QPolygonF(QList<QPointF>(points, points + count));
        shape.fillRule = mode == WindingMode ? Qt::WindingFill : Qt::OddEvenFill;
        if (polyline)
            shape.brush = Qt::NoBrush;
        shapes.push_back(std::move(shape));
    }

    void drawTextItem(const QPointF &p, const QTextItem &textItem) override
    {
        RecordedShape shape = current(RecordedShape::Kind::text);
        shape.font = textItem.font();
        shape.text = textItem.text();
        shape.baseline = p;
        shapes.push_back(std::move(shape));
    }

    void drawPixmap(const QRectF &, const QPixmap &, const QRectF &) override { ++unsupported; }
    void drawImage(const QRectF &, const QImage &, const QRectF &, Qt::ImageConversionFlags) override
    {
        ++unsupported;
    }

    std::vector<RecordedShape> shapes;
    // Draw calls the anchor cannot repeat; a recording with any is no anchor.
    int unsupported = 0;

private:
    RecordedShape current(RecordedShape::Kind kind) const
    {
        RecordedShape shape;
        shape.kind = kind;
        shape.transform = transform_;
        shape.pen = pen_;
        shape.brush = brush_;
        shape.hints = hints_;
        return shape;
    }

    QPen pen_;
    QBrush brush_;
    QTransform transform_;
    QPainter::RenderHints hints_;
};

// A device of `size` pixels at a plain image's resolution that keeps what is painted on it.
class PolygonRecording : public QPaintDevice {
public:
    explicit PolygonRecording(QSize size)
        : size_(size)
        , engine_(std::make_unique<PolygonRecordingEngine>())
    {
    }

    QPaintEngine *paintEngine() const override { return engine_.get(); }
    const std::vector<RecordedShape> &shapes() const { return engine_->shapes; }
    int unsupported() const { return engine_->unsupported; }

    // Moves what was drawn under a mere translation to the canvas's own coordinates, so the anchor
    // changes no transform between shapes; call once, before timing.
    void flatten()
    {
        for (RecordedShape &shape : engine_->shapes) {
            if (shape.transform.type() > QTransform::TxTranslate)
                continue;
            const QTransform shift = shape.transform;
            shape.points = shift.map(shape.points);
            shape.baseline = shift.map(shape.baseline);
            if (shape.brush.gradient())
                shape.brush.setTransform(shape.brush.transform() * shift);
            shape.transform = QTransform();
        }
    }

    // Draws every recorded shape again as it was drawn.
    void replay(QPainter &painter) const
    {
        for (const RecordedShape &shape : engine_->shapes) {
            painter.setRenderHints(shape.hints);
            if (painter.transform() != shape.transform)
                painter.setTransform(shape.transform);
            painter.setPen(shape.pen);
            painter.setBrush(shape.brush);
            switch (shape.kind) {
            case RecordedShape::Kind::polygon:
                painter.drawPolygon(shape.points, shape.fillRule);
                break;
            case RecordedShape::Kind::polyline:
                painter.drawPolyline(shape.points);
                break;
            case RecordedShape::Kind::text:
                painter.setFont(shape.font);
                painter.drawText(shape.baseline, shape.text);
                break;
            }
        }
    }

protected:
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
            return qRound(size_.width() * 25.4 / kDpi);
        case PdmHeightMM:
            return qRound(size_.height() * 25.4 / kDpi);
        case PdmDpiX:
        case PdmDpiY:
        case PdmPhysicalDpiX:
        case PdmPhysicalDpiY:
            return kDpi;
        case PdmNumColors:
            return 0;
        case PdmDevicePixelRatio:
            return 1;
        case PdmDevicePixelRatioScaled:
            return int(devicePixelRatioFScale());
        default:
            return 0;
        }
    }

private:
    // A new QImage's resolution.
    static constexpr int kDpi = 72;
    QSize size_;
    std::unique_ptr<PolygonRecordingEngine> engine_;
};

} // namespace bench
