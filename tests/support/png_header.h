#pragma once

#include <QByteArray>

namespace testsupport {

// A PNG file whose header claims `width` × `height` pixels, with no picture behind it: a few
// dozen bytes that a reader which decodes before it looks would take for a huge picture.
inline QByteArray pngHeaderClaiming(quint32 width, quint32 height)
{
    const auto crc32 = [](const QByteArray &bytes) {
        quint32 crc = 0xFFFFFFFFu;
        for (const char c : bytes) {
            crc ^= quint8(c);
            for (int bit = 0; bit < 8; ++bit)
                crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
        }
        return ~crc;
    };
    const auto big = [](quint32 value) {
        QByteArray out(4, Qt::Uninitialized);
        for (int i = 0; i < 4; ++i)
            out[i] = char((value >> (24 - 8 * i)) & 0xFF);
        return out;
    };
    const QByteArray ihdr = QByteArrayLiteral("IHDR") + big(width) + big(height) + QByteArray("\x08\x06\x00\x00\x00", 5);
    // An empty first data chunk: a reader reads the header up to the data, and stops there.
    const QByteArray idat = QByteArrayLiteral("IDAT");
    return QByteArray("\x89PNG\r\n\x1a\n", 8) + big(13) + ihdr + big(crc32(ihdr)) + big(0) + idat + big(crc32(idat));
}

} // namespace testsupport
