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

} // namespace

QByteArray TankIsometricPngRenderer::renderNow(double hExtent, double aExtent, double bExtent,
                                               const Options &options)
{
    // The picture lies on opaque white, so it is encoded without an alpha channel.
    QImage image(options.renderWidth, options.renderHeight, QImage::Format_RGB32);
    QByteArray bytes;
    if (!image.isNull()) {
        image.fill(Qt::white);
        QPainter canvas(&image);
        Tank3DPainter(bExtent, aExtent, hExtent, false, true, options.marginPercent, options.labelFontSize)
            .paint(canvas, QSizeF(options.renderWidth, options.renderHeight));
        canvas.end();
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
    co_return co_await runOnWorker([=] { return renderNow(hExtent, aExtent, bExtent, options); });
}

} // namespace features::calculator
