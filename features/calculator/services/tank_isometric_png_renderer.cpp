#include "features/calculator/services/tank_isometric_png_renderer.h"

#include "features/calculator/calculator_errors.h"
#include "features/calculator/utils/tank3d_painter.h"

#include <QBuffer>
#include <QImage>
#include <QPainter>
#include <QtConcurrent>

#include <QCoroFuture>

namespace features::calculator {

QByteArray TankIsometricPngRenderer::renderNow(double hExtent, double aExtent, double bExtent,
                                               const Options &options)
{
    QImage image(options.renderWidth, options.renderHeight, QImage::Format_ARGB32_Premultiplied);
    QByteArray bytes;
    if (!image.isNull()) {
        image.fill(Qt::white);
        QPainter canvas(&image);
        Tank3DPainter(bExtent, aExtent, hExtent, false, true, options.marginPercent, options.labelFontSize)
            .paint(canvas, QSizeF(options.renderWidth, options.renderHeight));
        canvas.end();
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        image.save(&buffer, "PNG");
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
