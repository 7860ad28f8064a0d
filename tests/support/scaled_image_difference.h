#pragma once

#include <QImage>

#include <algorithm>
#include <cstdlib>

namespace testsupport {

// The largest difference in any channel between a ready-scaled copy and `source` scaled to the
// copy's size at run time. Both are compared premultiplied, so the colour of a fully transparent
// pixel does not count.
inline int scaledImageDifference(const QImage &ready, const QImage &source)
{
    const QImage a = ready.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    const QImage b = source.convertToFormat(QImage::Format_ARGB32_Premultiplied)
                         .scaled(a.width(), a.height(), Qt::KeepAspectRatio, Qt::SmoothTransformation);
    int worst = 0;
    for (int y = 0; y < a.height(); ++y) {
        for (int x = 0; x < a.width(); ++x) {
            const QRgb p = reinterpret_cast<const QRgb *>(a.constScanLine(y))[x];
            const QRgb q = reinterpret_cast<const QRgb *>(b.constScanLine(y))[x];
            worst = std::max({worst, std::abs(qRed(p) - qRed(q)), std::abs(qGreen(p) - qGreen(q)),
                              std::abs(qBlue(p) - qBlue(q)), std::abs(qAlpha(p) - qAlpha(q))});
        }
    }
    return worst;
}

} // namespace testsupport
