#pragma once

#include "ui/ui_namespace.h"

#include <QImage>

namespace ui {

// A Gaussian-like blur for backdrop images: three box passes, each edge clamped.
class AppBackdropBlur {
public:
    // Blurs `image` in place with the standard deviation `sigma` in its own pixels.
    static void blur(QImage &image, qreal sigma);
};

} // namespace ui
