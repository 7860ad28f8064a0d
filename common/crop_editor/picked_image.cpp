/*
 * Turns the raw bytes of an image file into a picture the crop editor can work on, or into a
 * status saying why not. prepare() reads the header on the caller's thread, refuses by pixel
 * count, then passes the bytes to decode() on a worker. The status starts as unreadable and
 * becomes ready only at the end of decode(), so a failed read or write can return the result as it
 * stands.
 */
#include "common/common_namespace.h"
#include "common/crop_editor/picked_image.h"

#include "core/localization/label_translation.h"
#include "core/utils/worker_task.h"

#include <QBuffer>
#include <QImageReader>
#include <QImageWriter>

namespace common {

namespace {

// Widened before multiplying: 50,000 × 50,000 is 2,500,000,000, more than a 32-bit int holds.
qint64 pixelsOf(const QSize &size)
{
    return qint64(size.width()) * qint64(size.height());
}

// On the worker: the picture of `bytes`, scaled so its longer side is at most `side`.
PickedImage::Prepared decode(QByteArray bytes, QSize headerSize, int side)
{
    PickedImage::Prepared prepared;
    prepared.originalSize = headerSize;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    reader.setAutoTransform(true);
    const QSize size = headerSize.isValid() ? headerSize : reader.size();
    const bool scale = size.isValid() && (size.width() > side || size.height() > side);
    // Has to be set before read(). With a side of 2048, a 4000 × 3000 picture is asked for at 2048
    // × 1536.
    if (scale)
        reader.setScaledSize(size.scaled(side, side, Qt::KeepAspectRatio));
    QImage image = reader.read();
    if (image.isNull())
        return prepared;
    // Catches a picture whose header gave no size; prepare() has already refused a known size over
    // the limit.
    if (pixelsOf(image.size()) > PickedImage::kMaxPixels) {
        prepared.status = PickedImage::Status::tooLarge;
        prepared.originalSize = image.size();
        return prepared;
    }
    if (!scale && (image.width() > side || image.height() > side)) {
        // A format whose header did not tell its size: scaled after all.
        image = image.scaled(QSize(side, side), Qt::KeepAspectRatio, Qt::SmoothTransformation);
    }
    // A scaled picture no longer matches the file's bytes, so it is written anew as PNG. A quarter
    // turn by the auto transform, 1000 × 800 read as 800 × 1000, also lands here.
    if (scale || image.size() != size) {
        QByteArray png;
        QBuffer out(&png);
        out.open(QIODevice::WriteOnly);
        QImageWriter writer(&out, "png");
        if (!writer.write(image))
            return prepared;
        prepared.bytes = png;
    } else {
        prepared.bytes = bytes;
    }
    prepared.image = std::move(image);
    prepared.status = PickedImage::Status::ready;
    return prepared;
}

} // namespace

QSize PickedImage::headerSize(const QByteArray &bytes)
{
    QByteArray copy = bytes;
    QBuffer buffer(&copy);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    if (!reader.canRead())
        return {};
    return reader.size();
}

QCoro::Task<PickedImage::Prepared> PickedImage::prepare(QByteArray bytes)
{
    const QSize size = headerSize(bytes);
    Prepared refused;
    refused.originalSize = size;
    // 5600 × 5600 is 31,360,000 pixels and passes; 8000 × 6000 is 48,000,000 and is refused.
    if (size.isValid() && pixelsOf(size) > kMaxPixels) {
        refused.status = Status::tooLarge;
        co_return refused;
    }
    if (bytes.isEmpty())
        co_return refused;
    // Named before it is awaited: GCC 12 destroys a lambda's captures a second time when the
    // lambda is a temporary of the co_await expression.
    auto decoding = core::runOnWorker([bytes, size] { return decode(bytes, size, kWorkingSide); });
    Prepared prepared = co_await std::move(decoding);
    co_return prepared;
}

QString PickedImage::tooLargeMessage(const QSize &size)
{
    return core::LabelTranslation::translate(QStringLiteral("image_too_large"))
        .replace(QStringLiteral("{width}"), QString::number(size.width()))
        .replace(QStringLiteral("{height}"), QString::number(size.height()))
        .replace(QStringLiteral("{megapixels}"), QString::number(kMaxPixels / 1'000'000));
}

} // namespace common
