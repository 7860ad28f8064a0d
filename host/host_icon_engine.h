#pragma once

#include <QHash>
#include <QIcon>
#include <QIconEngine>
#include <QList>

namespace host {

// The program's icon, drawn from images scaled in advance to the sizes window systems ask for.
// An image is read only when its size is first asked for, so setting the application's icon at
// start decodes nothing, and the 512-pixel icon file is never read at all.
class HostIconEngine final : public QIconEngine {
public:
    // `pathPattern` names each PNG image with "%1" in place of its side in pixels; `sides` are the
    // sides that exist.
    HostIconEngine(QString pathPattern, QList<int> sides);

    // The application's icon from the images compiled into the program.
    static QIcon applicationIcon();

    void paint(QPainter *painter, const QRect &rect, QIcon::Mode mode, QIcon::State state) override;
    QPixmap pixmap(const QSize &size, QIcon::Mode mode, QIcon::State state) override;
    QSize actualSize(const QSize &size, QIcon::Mode mode, QIcon::State state) override;
    QList<QSize> availableSizes(QIcon::Mode mode, QIcon::State state) override;
    QIconEngine *clone() const override;
    QString key() const override;

private:
    // The smallest image at least `side` pixels wide, or the largest there is.
    int sideFor(int side) const;
    QPixmap image(int side);

    QString pathPattern_;
    QList<int> sides_;
    QHash<int, QPixmap> images_;
};

} // namespace host
