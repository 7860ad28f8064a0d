#pragma once

#include "features/features_namespace.h"

#include <QByteArray>
#include <QCoroTask>

namespace features::calculator {

// The tank drawing in its print look on white, as PNG bytes for the offer and order documents.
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
};

} // namespace features::calculator
