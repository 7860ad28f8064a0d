#pragma once

#include "common/common_namespace.h"

#include <QByteArray>
#include <QCoroTask>
#include <QImage>
#include <QSize>
#include <QString>

namespace common {

// A picked image file made fit for the crop editor before anything decodes it on the screen's
// thread: its pixel size is read from its header alone; one too large to handle at all is
// refused, one larger than the editor needs is decoded and scaled down on a worker (a small
// file may hold a huge picture: a 5,600 × 5,600 PNG of 122 KB took the screen for seconds), and
// the rest is decoded on a worker as it is.
class PickedImage {
public:
    // Beyond this many pixels a picture is refused unread: decoding it would take hundreds of
    // megabytes and many seconds, for a photo or a logo a few hundred pixels wide.
    static constexpr qint64 kMaxPixels = 40'000'000;
    // The longer side the editor works on; a larger picture is scaled down to it. Far above
    // what any export needs (512 × 512 for a photo, 480 × 216 for a logo), so the crop keeps
    // its sharpness at any zoom the editor allows.
    static constexpr int kWorkingSide = 2048;

    enum class Status { ready, unreadable, tooLarge };

    struct Prepared {
        Status status = Status::unreadable;
        // The bytes to crop from: the file's own, or a PNG of the scaled picture.
        QByteArray bytes;
        // The picture as decoded from `bytes`.
        QImage image;
        // The picture's size as its header gives it.
        QSize originalSize;
    };

    // The size the header gives, without decoding; invalid when the bytes hold no image the
    // codec knows or the format does not tell.
    static QSize headerSize(const QByteArray &bytes);
    // Decodes (and scales) on a worker; the caller's thread only reads the header.
    static QCoro::Task<Prepared> prepare(QByteArray bytes);
    // "image_too_large" in the current language, with the picture's size and the limit.
    static QString tooLargeMessage(const QSize &size);
};

} // namespace common
