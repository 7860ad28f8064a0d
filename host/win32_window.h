#pragma once

#include <QPointer>
#include <QRect>
#include <QString>
#include <QWidget>

class QEvent;

namespace host {

class PlacementStore;

// The reusable top-level window: created hidden at a place and size in logical pixels, restored
// to the user's saved placement, shown on request with the stored show command, and able to end
// the event loop when it is closed.
class Win32Window {
public:
    struct Point {
        int x;
        int y;
    };
    struct Size {
        int width;
        int height;
    };

    static constexpr int kMinimumWidth = 360;
    static constexpr int kMinimumHeight = 640;

    Win32Window();
    virtual ~Win32Window();

    Win32Window(const Win32Window &) = delete;
    Win32Window &operator=(const Win32Window &) = delete;

    // Creates the window hidden; false when it cannot be created or OnCreated refuses.
    bool Create(const QString &title, const Point &origin, const Size &size);
    // Releases what OnCreated built and the window itself.
    void Destroy();
    // Shows the window with the stored show command; whether it was visible before.
    bool Show();
    void SetQuitWhenClosed(bool quitWhenClosed);
    // `view` becomes the child filling the whole client area and takes the keyboard focus.
    void SetChildView(QWidget *view);

    QWidget *GetHandle() const { return window_.data(); }
    std::uint32_t showCommand() const { return showCommand_; }

    // The live-window count of the process.
    static int liveWindowCount();

    // Where a window asked for at `requested` goes on a screen whose free area is `workArea`:
    // shrunk to fit (never below the minimum size) and moved inside it.
    static QRect FitToWorkArea(const QRect &requested, const QRect &workArea);
    // The first window, with no placement saved: the default size fitted to the work area, in
    // its middle (not in the corner, where the window manager's own decorations may hide it).
    static QRect CentredOnWorkArea(const QSize &size, const QRect &workArea);

    // Tests direct the placement to a store of their own.
    void setPlacementStore(std::unique_ptr<PlacementStore> store);

protected:
    // Every event of the top-level window passes here first; true consumes it.
    virtual bool HandleMessage(QWidget *window, QEvent *event);
    virtual bool OnCreated();
    virtual void OnDestroying();

private:
    friend class WindowSurface;
    void handleClose();

    QPointer<QWidget> window_;
    QPointer<QWidget> childView_;
    std::unique_ptr<PlacementStore> placementStore_;
    bool quitWhenClosed_ = false;
    std::uint32_t showCommand_ = 1;
    static int liveWindows_;
};

} // namespace host
