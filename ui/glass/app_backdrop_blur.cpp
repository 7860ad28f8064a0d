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

// Channel sums divided by the window size, looked up instead of divided per pixel; the result is
// the same as the integer division.
std::vector<quint8> quotientsFor(int window)
{
    std::vector<quint8> q(static_cast<size_t>(255) * window + 1);
    for (size_t s = 0; s < q.size(); ++s)
        q[s] = static_cast<quint8>(s / window);
    return q;
}

// Each pixel's four channels, in the byte order of a QRgb read as an integer.
inline void addPixel(int *sum, QRgb p)
{
    sum[0] += qAlpha(p);
    sum[1] += qRed(p);
    sum[2] += qGreen(p);
    sum[3] += qBlue(p);
}

inline void subPixel(int *sum, QRgb p)
{
    sum[0] -= qAlpha(p);
    sum[1] -= qRed(p);
    sum[2] -= qGreen(p);
    sum[3] -= qBlue(p);
}

inline QRgb average(const int *sum, const quint8 *q)
{
    return qRgba(q[sum[1]], q[sum[2]], q[sum[3]], q[sum[0]]);
}

// Rows one by one: the window slides along each row, edges clamped.
void horizontalPass(const QRgb *src, QRgb *dst, int w, int h, int radius, const quint8 *q)
{
    for (int y = 0; y < h; ++y) {
        const QRgb *in = src + static_cast<size_t>(y) * w;
        QRgb *out = dst + static_cast<size_t>(y) * w;
        int sum[4] = {0, 0, 0, 0};
        for (int k = -radius; k <= radius; ++k)
            addPixel(sum, in[std::clamp(k, 0, w - 1)]);
        for (int x = 0; x < w; ++x) {
            out[x] = average(sum, q);
            addPixel(sum, in[std::min(x + radius + 1, w - 1)]);
            subPixel(sum, in[std::max(x - radius, 0)]);
        }
    }
}

// All columns at once, a row at a time, so memory is read in order.
void verticalPass(const QRgb *src, QRgb *dst, int w, int h, int radius, const quint8 *q,
                  std::vector<int> &sums)
{
    sums.assign(static_cast<size_t>(w) * 4, 0);
    auto row = [&](int y) { return src + static_cast<size_t>(std::clamp(y, 0, h - 1)) * w; };
    for (int k = -radius; k <= radius; ++k) {
        const QRgb *r = row(k);
        for (int x = 0; x < w; ++x)
            addPixel(&sums[static_cast<size_t>(x) * 4], r[x]);
    }
    for (int y = 0; y < h; ++y) {
        QRgb *out = dst + static_cast<size_t>(y) * w;
        const QRgb *in = row(y + radius + 1);
        const QRgb *gone = row(y - radius);
        for (int x = 0; x < w; ++x) {
            int *sum = &sums[static_cast<size_t>(x) * 4];
            out[x] = average(sum, q);
            addPixel(sum, in[x]);
            subPixel(sum, gone[x]);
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
    std::vector<int> sums;
    // bits() detaches once here; the passes below write through the same pointer.
    auto *pixels = reinterpret_cast<QRgb *>(image.bits());
    for (int size : boxesFor(sigma)) {
        const int radius = (size - 1) / 2;
        if (radius <= 0)
            continue;
        const std::vector<quint8> q = quotientsFor(2 * radius + 1);
        horizontalPass(pixels, scratch.data(), w, h, radius, q.data());
        verticalPass(scratch.data(), pixels, w, h, radius, q.data(), sums);
    }
}

} // namespace ui
