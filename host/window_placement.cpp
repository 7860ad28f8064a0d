/*
 * Converts a window's position and show state to and from a fixed 44-byte record, and decides
 * whether a stored record can still be used. Saving goes from CurrentPlacement through
 * normalisation and toBytes to the store. Loading runs the other way and adds a check against the
 * current work areas. Rectangles are held in physical pixels throughout, so callers must scale
 * them before giving them to Qt.
 */
#include "host/window_placement.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>
#include <QtEndian>

namespace host {

namespace {

void putU32(QByteArray &bytes, int offset, std::uint32_t value)
{
    // The caller guarantees that four bytes exist from `offset`. The value 44 is written as 2C 00
    // 00 00 whatever the machine's byte order.
    qToLittleEndian<std::uint32_t>(value, bytes.data() + offset);
}

void putI32(QByteArray &bytes, int offset, std::int32_t value)
{
    qToLittleEndian<std::int32_t>(value, bytes.data() + offset);
}

std::uint32_t getU32(const QByteArray &bytes, int offset)
{
    return qFromLittleEndian<std::uint32_t>(bytes.constData() + offset);
}

std::int32_t getI32(const QByteArray &bytes, int offset)
{
    return qFromLittleEndian<std::int32_t>(bytes.constData() + offset);
}

QRect toPhysical(const QRect &logical, qreal ratio)
{
    // Position and size are rounded separately, so a width does not depend on where the window
    // lies. At ratio 1.5, x 101 becomes 152 and width 1280 becomes 1920.
    return QRect(QPoint(qRound(logical.x() * ratio), qRound(logical.y() * ratio)),
                 QSize(qRound(logical.width() * ratio), qRound(logical.height() * ratio)));
}

} // namespace

QByteArray WindowPlacement::toBytes() const
{
    // Eleven four-byte fields fill the record exactly. The offsets here and in fromBytes must
    // change together.
    QByteArray bytes(kRecordSize, '\0');
    putU32(bytes, 0, length);
    putU32(bytes, 4, flags);
    putU32(bytes, 8, showCommand);
    putI32(bytes, 12, minX);
    putI32(bytes, 16, minY);
    putI32(bytes, 20, maxX);
    putI32(bytes, 24, maxY);
    putI32(bytes, 28, left);
    putI32(bytes, 32, top);
    putI32(bytes, 36, right);
    putI32(bytes, 40, bottom);
    return bytes;
}

std::optional<WindowPlacement> WindowPlacement::fromBytes(const QByteArray &bytes)
{
    // The size test comes first, so the length field is not read from a buffer too short to hold
    // it. Coordinates are not checked here; IsOnSomeMonitor turns away empty or inverted
    // rectangles.
    if (bytes.size() != static_cast<qsizetype>(kRecordSize) || getU32(bytes, 0) != kRecordSize)
        return std::nullopt;
    WindowPlacement placement;
    placement.length = getU32(bytes, 0);
    placement.flags = getU32(bytes, 4);
    placement.showCommand = getU32(bytes, 8);
    placement.minX = getI32(bytes, 12);
    placement.minY = getI32(bytes, 16);
    placement.maxX = getI32(bytes, 20);
    placement.maxY = getI32(bytes, 24);
    placement.left = getI32(bytes, 28);
    placement.top = getI32(bytes, 32);
    placement.right = getI32(bytes, 36);
    placement.bottom = getI32(bytes, 40);
    return placement;
}

void NormalizeMinimizedShowCommand(WindowPlacement &placement)
{
    // Relies on the constants' bits: with the restore flag set, 2 | 1 gives 3, kShowMaximized;
    // without it, 0 | 1 gives 1, kShowNormal. Other commands pass unchanged.
    if (placement.showCommand == WindowPlacement::kShowMinimized)
        placement.showCommand = (placement.flags & WindowPlacement::kRestoreToMaximized)
            | WindowPlacement::kShowNormal;
}

bool IsOnSomeMonitor(const WindowPlacement &placement, const QList<QRect> &workAreas)
{
    // Exclusive right/bottom edges, as the record keeps them.
    for (const QRect &area : workAreas) {
        // Summed in 64 bits so that extreme coordinates cannot overflow.
        const qint64 areaRight = qint64(area.x()) + area.width();
        const qint64 areaBottom = qint64(area.y()) + area.height();
        const qint64 l = std::max<qint64>(placement.left, area.x());
        const qint64 t = std::max<qint64>(placement.top, area.y());
        const qint64 r = std::min<qint64>(placement.right, areaRight);
        const qint64 b = std::min<qint64>(placement.bottom, areaBottom);
        // Both comparisons are strict: a window starting at x 1920 beside an area ending at 1920
        // gives l = r and does not count. A rectangle with right at or before left fails too.
        if (l < r && t < b)
            return true;
    }
    return false;
}

bool RaiseToMinimumTrackingSize(WindowPlacement &placement, double scale)
{
    // At scale 1.5 the minimum is 540 x 960. A 400-pixel-wide record keeps its left edge and has
    // its right edge moved to left + 540.
    const int minWidth = static_cast<int>(360 * scale);
    const int minHeight = static_cast<int>(640 * scale);
    bool changed = false;
    if (placement.width() < minWidth) {
        placement.right = placement.left + minWidth;
        changed = true;
    }
    if (placement.height() < minHeight) {
        placement.bottom = placement.top + minHeight;
        changed = true;
    }
    return changed;
}

bool LoadSavedPlacement(WindowPlacement *out, const PlacementStore &store,
                        const QList<QRect> &workAreas)
{
    if (!out)
        return false;
    const std::optional<QByteArray> bytes = store.read();
    if (!bytes)
        return false;
    std::optional<WindowPlacement> placement = WindowPlacement::fromBytes(*bytes);
    // Nothing is written to `out` until the checks have passed. With an empty work area list,
    // every record is refused.
    if (!placement || !IsOnSomeMonitor(*placement, workAreas))
        return false;
    NormalizeMinimizedShowCommand(*placement);
    *out = *placement;
    return true;
}

WindowPlacement CurrentPlacement(const QWidget *window)
{
    WindowPlacement placement;
    // `window` must not be null; SavePlacement checks that before calling.
    const qreal ratio = window->devicePixelRatioF();
    // normalGeometry() is the frame's inside; keep the outer position the user sees.
    QRect normal = window->isMaximized() || window->isMinimized() || window->isFullScreen()
        ? window->normalGeometry()
        : window->geometry();
    // Falls back to the present geometry when Qt has no valid normal geometry to offer.
    if (!normal.isValid())
        normal = window->geometry();
    const QRect physical = toPhysical(normal, ratio);
    placement.left = physical.x();
    placement.top = physical.y();
    placement.right = physical.x() + physical.width();
    placement.bottom = physical.y() + physical.height();

    const Qt::WindowStates state = window->windowState();
    // Minimized is tested first because both state bits can be set at once. The flag then records
    // that the window was maximized, which normalisation needs to pick the right command.
    if (state & Qt::WindowMinimized) {
        placement.showCommand = WindowPlacement::kShowMinimized;
        if (state & Qt::WindowMaximized)
            placement.flags |= WindowPlacement::kRestoreToMaximized;
    } else if (state & Qt::WindowMaximized) {
        placement.showCommand = WindowPlacement::kShowMaximized;
    } else {
        placement.showCommand = WindowPlacement::kShowNormal;
    }
    return placement;
}

bool SavePlacement(const QWidget *window, PlacementStore &store)
{
    if (!window)
        return false;
    WindowPlacement placement = CurrentPlacement(window);
    // Normalising before the write as well keeps a minimized command out of the store: a window
    // minimized from maximized is saved as 3.
    NormalizeMinimizedShowCommand(placement);
    return store.write(placement.toBytes());
}

QList<QRect> ScreenWorkAreas()
{
    QList<QRect> areas;
    const auto screens = QGuiApplication::screens();
    for (const QScreen *screen : screens)
        areas << toPhysical(screen->availableGeometry(), screen->devicePixelRatio());
    return areas;
}

} // namespace host
