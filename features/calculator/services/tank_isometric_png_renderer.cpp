#include "features/calculator/services/tank_isometric_png_renderer.h"

#include "features/calculator/calculator_errors.h"
#include "features/calculator/utils/tank3d_painter.h"

#include <QBuffer>
#include <QImage>
#include <QImageWriter>
#include <QPainter>
#include <QtConcurrent>

#include <QCoroFuture>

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
    struct Outcome {
        QByteArray bytes;
        std::exception_ptr failure;
    };
    QFuture<Outcome> future = QtConcurrent::run([=] {
        Outcome outcome;
        try {
            outcome.bytes = renderNow(hExtent, aExtent, bExtent, options);
        } catch (...) {
            outcome.failure = std::current_exception();
        }
        return outcome;
    });
    Outcome outcome = co_await future;
    if (outcome.failure)
        std::rethrow_exception(outcome.failure);
    co_return outcome.bytes;
}

} // namespace features::calculator
