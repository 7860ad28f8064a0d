/*
 * Turns the captured PNG into a JPEG of fixed frame size: it decodes, scales the picture to its
 * place in the frame, paints it over the background colour and encodes the result. It works on
 * QImage and bytes alone, with no widgets, so it can run off the main thread. Colours travel as
 * packed integers, and each failing stage throws.
 */
#include "features/calculator/services/share_preview_image_processor.h"

#include "features/calculator/calculator_errors.h"

#include <QBuffer>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace features::calculator {

// Fits by width first, then by height if that is too tall; the result is centred and touches the
// top edge. With contentWidth 1000 in a 1200 by 1500 frame, a 500 by 1000 picture would become
// 2000 high, so it is cut back to 750 by 1500 at x 225.
QRect shareFramePlacement(QSize contentSize, const ConfiguratorShareExportProfile &profile)
{
    // An empty size counts as one pixel, which keeps the divisions below defined.
    const double iw = std::max(1, contentSize.width());
    const double ih = std::max(1, contentSize.height());
    int width = profile.contentWidth;
    int height = int(std::lround(profile.contentWidth / iw * ih));
    if (height > profile.frameHeight) {
        height = profile.frameHeight;
        width = int(std::lround(profile.frameHeight / ih * iw));
    }
    return QRect((profile.frameWidth - width) / 2, 0, width, height);
}

// Packs alpha in the highest byte, then red, green and blue: opaque red gives 0xFFFF0000.
// shareImageColor unpacks the same order.
quint32 packShareColor(const QColor &color)
{
    const auto channel = [](float fraction) {
        return quint32(std::clamp(int(std::lround(fraction * 255)), 0, 255));
    };
    return channel(color.alphaF()) << 24 | channel(color.redF()) << 16 | channel(color.greenF()) << 8
           | channel(color.blueF());
}

QColor shareImageColor(quint32 argb)
{
    return QColor(int((argb >> 16) & 0xFF), int((argb >> 8) & 0xFF), int(argb & 0xFF), int((argb >> 24) & 0xFF));
}

QByteArray processSharePreviewPng(const ShareImageProcessParams &params)
{
    QImage decoded;
    if (!decoded.loadFromData(params.png, "PNG") || decoded.isNull())
        throw CalculatorStateError("Share preview PNG decoding failed.");

    const ConfiguratorShareExportProfile &profile = params.profile;
    const QRect placement = shareFramePlacement(decoded.size(), profile);
    // The placement already keeps the proportions, up to rounding, so the scaling can fill it
    // exactly.
    const QImage content = decoded.scaled(placement.size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation);

    QImage frame(profile.frameWidth, profile.frameHeight, QImage::Format_ARGB32_Premultiplied);
    if (frame.isNull())
        throw CalculatorStateError("Share preview JPEG encoding failed.");
    frame.fill(shareImageColor(params.backgroundArgb));
    {
        // The inner block ends the painter before the frame is converted and saved.
        QPainter canvas(&frame);
        canvas.drawImage(placement.topLeft(), content);
    }

    QByteArray jpeg;
    QBuffer buffer(&jpeg);
    buffer.open(QIODevice::WriteOnly);
    // JPEG has no alpha channel, so the frame is made opaque first.
    frame.convertToFormat(QImage::Format_RGB32).save(&buffer, "JPEG", profile.jpegQuality);
    if (jpeg.isEmpty())
        throw CalculatorStateError("Share preview JPEG encoding failed.");
    return jpeg;
}

} // namespace features::calculator
