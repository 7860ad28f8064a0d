/*
 * Brings a picked picture to one fixed size and format and then to text. encodeLogoBase64 has the
 * decoding, scaling and compression done on a worker, then checks the size and encodes. The limit
 * therefore applies to the prepared JPEG, and a picked file above it can still be accepted.
 */
#include "features/offers/services/offer_company_logo_service.h"
#include "features/features_namespace.h"

#include "core/utils/worker_task.h"
#include "features/offers/domain/offers_errors.h"

#include <QBuffer>
#include <QImage>
#include <QPainter>

namespace features::offers {

OfferCompanyLogoService &OfferCompanyLogoService::instance()
{
    static OfferCompanyLogoService service;
    return service;
}

QCoro::Task<QString> OfferCompanyLogoService::encodeLogoBase64(QByteArray pickedBytes) const
{
    // The bytes move into the lambda, so the worker has its own and does not depend on this
    // coroutine's parameter.
    auto preparing = core::runOnWorker([bytes = std::move(pickedBytes)] { return prepareImage(bytes); });
    const QByteArray prepared = co_await preparing;
    co_return encodePrepared(prepared);
}

QByteArray OfferCompanyLogoService::prepareImage(const QByteArray &pickedBytes)
{
    QImage image;
    if (pickedBytes.isEmpty() || !image.loadFromData(pickedBytes) || image.isNull())
        throw OfferCompanyLogoUnreadableException();

    QImage canvas;
    if (image.width() == kWidth && image.height() == kHeight) {
        canvas = image.convertToFormat(QImage::Format_RGB32);
    } else {
        const QImage scaled = image.scaled(kWidth, kHeight, Qt::KeepAspectRatio, Qt::SmoothTransformation);
        // JPEG has no transparency; white is what a transparent logo sits on in the document.
        canvas = QImage(kWidth, kHeight, QImage::Format_RGB32);
        canvas.fill(Qt::white);
        // The painter's scope ends with this block, so painting is finished before the canvas is
        // saved below.
        QPainter painter(&canvas);
        // A 1000 × 1000 logo scales to 216 × 216 and lands at x = (480 - 216) / 2 = 132, y = 0; a
        // 960 × 216 one becomes 480 × 108 at x = 0, y = 54.
        painter.drawImage((kWidth - scaled.width()) / 2, (kHeight - scaled.height()) / 2, scaled);
    }

    QByteArray jpeg;
    QBuffer buffer(&jpeg);
    buffer.open(QIODevice::WriteOnly);
    if (!canvas.save(&buffer, "JPEG", kJpegQuality) || jpeg.isEmpty())
        throw OfferCompanyLogoUnreadableException();
    return jpeg;
}

QString OfferCompanyLogoService::encodePrepared(const QByteArray &preparedBytes)
{
    // The limit counts JPEG bytes, and exactly kMaxBytes still passes; the Base64 text is about a
    // third longer.
    if (preparedBytes.size() > kMaxBytes)
        throw OfferCompanyLogoTooLargeException();
    return QString::fromLatin1(preparedBytes.toBase64());
}

} // namespace features::offers
