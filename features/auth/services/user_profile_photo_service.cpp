#include "features/auth/services/user_profile_photo_service.h"
#include "features/features_namespace.h"

#include "core/utils/worker_task.h"
#include "features/auth/auth_errors.h"

#include <QBuffer>
#include <QImage>
#include <QPainter>

namespace features::auth {

UserProfilePhotoService &UserProfilePhotoService::instance()
{
    static UserProfilePhotoService service;
    return service;
}

QCoro::Task<QString> UserProfilePhotoService::encodePhotoBase64(QByteArray pickedBytes) const
{
    auto preparing = core::runOnWorker([bytes = std::move(pickedBytes)] { return prepareImage(bytes); });
    const QByteArray prepared = co_await preparing;
    co_return encodePrepared(prepared);
}

QByteArray UserProfilePhotoService::prepareImage(const QByteArray &pickedBytes)
{
    // Bytes that do not decode are refused rather than stored as they came: every avatar that
    // shows the user would otherwise carry a picture nobody can draw.
    QImage image;
    if (pickedBytes.isEmpty() || !image.loadFromData(pickedBytes) || image.isNull())
        throw UserProfilePhotoUndecodableException();

    // JPEG has no transparency; a transparent picture sits on white, as it would on a light page.
    QImage canvas(kSize, kSize, QImage::Format_RGB32);
    canvas.fill(Qt::white);
    {
        QPainter painter(&canvas);
        if (image.width() == kSize && image.height() == kSize) {
            painter.drawImage(0, 0, image);
        } else {
            // The picker already delivers a square; anything else keeps its proportions and
            // fills the square, centred, so the circle of the avatar has no empty edge.
            const QImage scaled = image.scaled(kSize, kSize, Qt::KeepAspectRatioByExpanding, Qt::SmoothTransformation);
            painter.drawImage((kSize - scaled.width()) / 2, (kSize - scaled.height()) / 2, scaled);
        }
    }

    QByteArray jpeg;
    QBuffer buffer(&jpeg);
    buffer.open(QIODevice::WriteOnly);
    if (!canvas.save(&buffer, "JPEG", kJpegQuality) || jpeg.isEmpty())
        throw UserProfilePhotoUndecodableException();
    return jpeg;
}

QString UserProfilePhotoService::encodePrepared(const QByteArray &preparedBytes)
{
    if (preparedBytes.size() > kMaxBytes)
        throw UserProfilePhotoTooLargeException();
    return QString::fromLatin1(preparedBytes.toBase64());
}

} // namespace features::auth
