#pragma once

#include "features/features_namespace.h"

#include <QByteArray>
#include <QCoroTask>
#include <QString>

namespace features::auth {

// Turns a picked profile picture into what the user record stores: a 512 × 512 JPEG (quality 85)
// as standard Base64 text. Stateless; one process-wide instance.
class UserProfilePhotoService {
public:
    static constexpr int kSize = 512;
    static constexpr int kJpegQuality = 85;
    static constexpr qsizetype kMaxBytes = 750'000;

    static UserProfilePhotoService &instance();

    // The Base64 text of the prepared JPEG. Fails with UserProfilePhotoUndecodableException when
    // the bytes are no image the codecs can read, and with UserProfilePhotoTooLargeException when
    // the prepared bytes exceed kMaxBytes.
    QCoro::Task<QString> encodePhotoBase64(QByteArray pickedBytes) const;

    // The prepared JPEG (the same rules, synchronous, without the size limit).
    static QByteArray prepareImage(const QByteArray &pickedBytes);
    // The Base64 text of prepared bytes; UserProfilePhotoTooLargeException above kMaxBytes.
    static QString encodePrepared(const QByteArray &preparedBytes);

private:
    UserProfilePhotoService() = default;
};

} // namespace features::auth
