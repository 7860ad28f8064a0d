#include "features/calculator/services/tank_isometric_png_renderer.h"

#include "core/utils/worker_task.h"
#include "features/calculator/calculator_errors.h"
#include "features/calculator/utils/tank3d_painter.h"

#include <QBuffer>
#include <QImage>
#include <QImageWriter>
#include <QPainter>

namespace features::calculator {

namespace {

// Qt spreads the PNG compression ratio 0..100 over zlib's levels 0..9; 15 is level 1, the fastest
// that still compresses. The pictures grow by a few per cent, their encoding takes half the time,
// and PNG being lossless, the pixels stay the same.
constexpr int kFastestDeflate = 15;

QImage drawOnWhite(double hExtent, double aExtent, double bExtent, const TankIsometricPngRenderer::Options &options)
{
    // The picture lies on opaque white, so it has no alpha channel.
    QImage image(options.renderWidth, options.renderHeight, QImage::Format_RGB32);
    if (!image.isNull()) {
        image.fill(Qt::white);
        QPainter canvas(&image);
        // In one pass: the documents are drawn on a worker while the window goes on, and bands
        // on the pool, which only shorten the wait for a screen's frame, cost twice the work.
        Tank3DPainter(bExtent, aExtent, hExtent, false, true, options.marginPercent, options.labelFontSize)
            .paintInOnePass(canvas, QSizeF(options.renderWidth, options.renderHeight));
    }
    return image;
}

} // namespace

QImage TankIsometricPngRenderer::drawNow(double hExtent, double aExtent, double bExtent, const Options &options)
{
    QImage image = drawOnWhite(hExtent, aExtent, bExtent, options);
    if (image.isNull())
        throw CalculatorStateError("Failed to draw isometric picture");
    return image;
}

QCoro::Task<QImage> TankIsometricPngRenderer::draw(double hExtent, double aExtent, double bExtent, Options options)
{
    // Named before it is awaited: GCC 12 mishandles a lambda built from the coroutine's
    // parameters inside `co_return co_await`.
    QCoro::Task<QImage> drawing = runOnWorker([=] { return drawNow(hExtent, aExtent, bExtent, options); });
    QImage image = co_await std::move(drawing);
    co_return image;
}

QByteArray TankIsometricPngRenderer::renderNow(double hExtent, double aExtent, double bExtent,
                                               const Options &options)
{
    const QImage image = drawOnWhite(hExtent, aExtent, bExtent, options);
    QByteArray bytes;
    if (!image.isNull()) {
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        QImageWriter writer(&buffer, "png");
        writer.setCompression(kFastestDeflate);
        writer.write(image);
    }
    if (bytes.isEmpty())
        throw CalculatorStateError("Failed to encode isometric PNG");
    return bytes;
}

QCoro::Task<QByteArray> TankIsometricPngRenderer::render(double hExtent, double aExtent, double bExtent,
                                                         Options options)
{
    // The documents are built while the window keeps drawing; a 1200 px picture is too much for
    // the event loop.
    QCoro::Task<QByteArray> rendering = runOnWorker([=] { return renderNow(hExtent, aExtent, bExtent, options); });
    QByteArray png = co_await std::move(rendering);
    co_return png;
}

} // namespace features::calculator
