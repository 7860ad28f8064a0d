#pragma once

#include <QByteArray>
#include <QList>
#include <QRect>

#include <cstdint>
#include <memory>
#include <optional>

class QWidget;

namespace host {

// The saved placement of the main window: the 44-byte little-endian record the Windows window
// manager uses, kept as it is on every platform so one format serves everywhere. Coordinates
// are physical pixels of the workspace; rectangles are left, top, right, bottom with the right
// and bottom edges exclusive.
struct WindowPlacement {
    static constexpr std::uint32_t kRecordSize = 44;
    static constexpr std::uint32_t kRestoreToMaximized = 2; // WPF_RESTORETOMAXIMIZED
    static constexpr std::uint32_t kShowHide = 0;
    static constexpr std::uint32_t kShowNormal = 1;
    static constexpr std::uint32_t kShowMinimized = 2;
    static constexpr std::uint32_t kShowMaximized = 3;

    std::uint32_t length = kRecordSize;
    std::uint32_t flags = 0;
    std::uint32_t showCommand = kShowNormal;
    std::int32_t minX = -1, minY = -1;
    std::int32_t maxX = -1, maxY = -1;
    std::int32_t left = 0, top = 0, right = 0, bottom = 0;

    int width() const { return right - left; }
    int height() const { return bottom - top; }

    QByteArray toBytes() const;
    // Only a value of exactly 44 bytes whose length field says 44 is a record.
    static std::optional<WindowPlacement> fromBytes(const QByteArray &bytes);

    friend bool operator==(const WindowPlacement &, const WindowPlacement &) = default;
};

// Where the placement is kept between runs.
class PlacementStore {
public:
    virtual ~PlacementStore() = default;
    // The raw value, or nothing when it is missing or not binary.
    virtual std::optional<QByteArray> read() const = 0;
    virtual bool write(const QByteArray &bytes) = 0;

    // The current user's store: the registry value on Windows, the per-user native settings
    // elsewhere.
    static std::unique_ptr<PlacementStore> forCurrentUser();
};

// A minimised state is never restored as such: it becomes maximised when the window was
// maximised before it was minimised, and normal otherwise.
void NormalizeMinimizedShowCommand(WindowPlacement &placement);

// True when the rectangle overlaps some screen's work area (a rectangle that only touches one
// does not count).
bool IsOnSomeMonitor(const WindowPlacement &placement, const QList<QRect> &workAreas);

// Raises a restored normal size that is below the minimum tracking size (360 x 640 logical
// pixels at `scale`, truncated). True when an edge moved.
bool RaiseToMinimumTrackingSize(WindowPlacement &placement, double scale);

// Reads and checks the saved placement: false, with `out` untouched, for a null `out`, a
// missing or malformed value, or a rectangle that lies on no current work area.
bool LoadSavedPlacement(WindowPlacement *out, const PlacementStore &store,
                        const QList<QRect> &workAreas);

// Saves the placement of `window`; false for a null window or a failed write.
bool SavePlacement(const QWidget *window, PlacementStore &store);

// The placement `window` is in now (what SavePlacement stores).
WindowPlacement CurrentPlacement(const QWidget *window);

// Work areas of the attached screens in physical pixels.
QList<QRect> ScreenWorkAreas();

} // namespace host
