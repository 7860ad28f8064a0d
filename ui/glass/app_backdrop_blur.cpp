#include "ui/glass/app_backdrop_blur.h"
#include "ui/ui_namespace.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

namespace ui {

namespace {

// Sizes of three box filters whose succession approximates a Gaussian of `sigma`.
std::array<int, 3> boxesFor(qreal sigma)
{
    const qreal ideal = std::sqrt(12 * sigma * sigma / 3 + 1);
    int lower = static_cast<int>(std::floor(ideal));
    if (lower % 2 == 0)
        --lower;
    const int upper = lower + 2;
    const qreal m = std::round((12 * sigma * sigma - 3 * lower * lower - 4 * 3 * lower - 3 * 3)
                               / (-4 * lower - 4));
    std::array<int, 3> sizes{};
    for (int i = 0; i < 3; ++i)
        sizes[i] = i < m ? lower : upper;
    return sizes;
}

void boxPass(const QRgb *src, QRgb *dst, int w, int h, int radius, bool horizontal)
{
    const int len = horizontal ? w : h;
    const int lines = horizontal ? h : w;
    const int window = 2 * radius + 1;
    for (int line = 0; line < lines; ++line) {
        auto at = [&](int i) -> QRgb {
            i = std::clamp(i, 0, len - 1);
            return horizontal ? src[line * w + i] : src[i * w + line];
        };
        int sa = 0, sr = 0, sg = 0, sb = 0;
        for (int k = -radius; k <= radius; ++k) {
            const QRgb p = at(k);
            sa += qAlpha(p);
            sr += qRed(p);
            sg += qGreen(p);
            sb += qBlue(p);
        }
        for (int i = 0; i < len; ++i) {
            const QRgb out = qRgba(sr / window, sg / window, sb / window, sa / window);
            if (horizontal)
                dst[line * w + i] = out;
            else
                dst[i * w + line] = out;
            const QRgb in = at(i + radius + 1);
            const QRgb gone = at(i - radius);
            sa += qAlpha(in) - qAlpha(gone);
            sr += qRed(in) - qRed(gone);
            sg += qGreen(in) - qGreen(gone);
            sb += qBlue(in) - qBlue(gone);
        }
    }
}

} // namespace

void AppBackdropBlur::blur(QImage &image, qreal sigma)
{
    if (image.isNull() || sigma <= 0)
        return;
    if (image.format() != QImage::Format_ARGB32_Premultiplied)
        image = image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    const int w = image.width();
    const int h = image.height();
    std::vector<QRgb> scratch(static_cast<size_t>(w) * h);
    auto *pixels = reinterpret_cast<QRgb *>(image.bits());
    for (int size : boxesFor(sigma)) {
        const int radius = (size - 1) / 2;
        if (radius <= 0)
            continue;
        boxPass(pixels, scratch.data(), w, h, radius, true);
        boxPass(scratch.data(), pixels, w, h, radius, false);
    }
}

} // namespace ui
