#pragma once

#include "features/features_namespace.h"

#include <QByteArray>
#include <QCoroTask>

namespace features::calculator {

// The tank drawing in its print look on white, for the offer and order documents: as PNG bytes, or
// as the picture itself for a document that embeds it without encoding it first.
class TankIsometricPngRenderer {
public:
    struct Options {
        double marginPercent = 0.02;
        int renderWidth = 1200;
        int renderHeight = 900;
        double labelFontSize = 36;
    };

    // The sizes come height first, then a, then b (in modules, a half module as 0.5). Drawn and
    // encoded on a worker thread; throws CalculatorStateError "Failed to encode isometric PNG"
    // when the encoder gives no bytes.
    static QCoro::Task<QByteArray> render(double hExtent, double aExtent, double bExtent, Options options);
    static QCoro::Task<QByteArray> render(double hExtent, double aExtent, double bExtent)
    {
        return render(hExtent, aExtent, bExtent, Options{});
    }

    // The same work on the calling thread.
    static QByteArray renderNow(double hExtent, double aExtent, double bExtent, const Options &options);

    // The picture before encoding: opaque (QImage::Format_RGB32), the pixels the PNG holds. Drawn
    // on a worker thread; throws CalculatorStateError "Failed to draw isometric picture" when no
    // image of the size can be made.
    static QCoro::Task<QImage> draw(double hExtent, double aExtent, double bExtent, Options options);
    // The same on the calling thread.
    static QImage drawNow(double hExtent, double aExtent, double bExtent, const Options &options);
};

} // namespace features::calculator
