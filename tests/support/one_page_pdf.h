#pragma once

#include <QBuffer>
#include <QByteArray>
#include <QPainter>
#include <QPdfWriter>

namespace testsupport {

// A one-page PDF as the application's writer makes it.
inline QByteArray onePagePdf()
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    {
        QPdfWriter writer(&buffer);
        QPainter painter(&writer);
        painter.drawRect(QRect(100, 100, 2000, 1000));
    }
    return bytes;
}

} // namespace testsupport
