/*
 * Runs a top-level window through its life: Create builds it hidden and applies the saved
 * placement, Show displays it, and closing it saves the placement and tears it down. WindowSurface
 * is the real QWidget and forwards its events to the owning Win32Window, whose HandleMessage may
 * consume them. The two are separate objects, so Destroy cuts the link before the widget goes.
 * Saved rectangles are in physical pixels while Qt's geometry is logical, and Create converts
 * between them.
 */
#include "host/win32_window.h"

#include "host/title_bar_theme.h"
#include "host/window_placement.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QResizeEvent>
#include <QScreen>
#include <QVBoxLayout>

#include <algorithm>

namespace host {

// Counts Win32Window objects rather than native windows: one that is closed or not yet created is
// still included.
int Win32Window::liveWindows_ = 0;

// The native window of a Win32Window: hands every event to its owner first.
class WindowSurface final : public QWidget {
public:
    explicit WindowSurface(Win32Window *owner)
        : owner_(owner)
    {
        // Closing must not delete the widget, because Destroy schedules its deletion itself.
        setAttribute(Qt::WA_DeleteOnClose, false);
        setObjectName(QStringLiteral("HostWindow"));
    }

    // After this, events go straight to QWidget, so a surface awaiting deletion cannot call into
    // an owner that is gone.
    void detach() { owner_ = nullptr; }

protected:
    bool event(QEvent *event) override
    {
        if (owner_ && owner_->HandleMessage(this, event))
            return true;
        return QWidget::event(event);
    }

private:
    Win32Window *owner_;
};

Win32Window::Win32Window()
{
    ++liveWindows_;
}

Win32Window::~Win32Window()
{
    --liveWindows_;
    // The derived part is already destroyed here, so this reaches the base OnDestroying. A
    // subclass that needs its own override to run must call Destroy earlier.
    Destroy();
}

int Win32Window::liveWindowCount()
{
    return liveWindows_;
}

void Win32Window::setPlacementStore(std::unique_ptr<PlacementStore> store)
{
    // Takes effect on loading only if called before Create. After a null store, the next Create
    // picks the current user's store.
    placementStore_ = std::move(store);
}

QRect Win32Window::FitToWorkArea(const QRect &requested, const QRect &workArea)
{
    if (!workArea.isValid())
        return requested;
    // The minimum wins over the work area: with 600 pixels of free height the window still gets
    // 640.
    const int width = std::max(kMinimumWidth, std::min(requested.width(), workArea.width()));
    const int height = std::max(kMinimumHeight, std::min(requested.height(), workArea.height()));
    // The top left corner stays on the work area even when the window is larger than it.
    const int x = std::max(workArea.left(), std::min(requested.x(), workArea.right() + 1 - width));
    // QRect::bottom() is the last row inside, hence the + 1. On a 1920 x 1040 area at the origin,
    // a 1280 x 720 window asked for at (1800, 100) moves to (640, 100).
    const int y = std::max(workArea.top(), std::min(requested.y(), workArea.bottom() + 1 - height));
    return QRect(x, y, width, height);
}

QRect Win32Window::CentredOnWorkArea(const QSize &size, const QRect &workArea)
{
    const QRect fitted = FitToWorkArea(QRect(workArea.topLeft(), size), workArea);
    if (!workArea.isValid())
        return fitted;
    // A 1280 x 720 window on a 1920 x 1040 area at the origin lands at (320, 160). The max keeps
    // an oversized window at the area's left edge, where the halved difference is negative.
    const int x = std::max(workArea.left(), workArea.left() + (workArea.width() - fitted.width()) / 2);
    const int y = std::max(workArea.top(), workArea.top() + (workArea.height() - fitted.height()) / 2);
    return QRect(x, y, fitted.width(), fitted.height());
}

bool Win32Window::Create(const QString &title, const Point &origin, const Size &size)
{
    // Makes a repeated Create start afresh. It also runs OnDestroying before the first OnCreated,
    // so overrides must cope with nothing having been built.
    Destroy();
    if (!placementStore_)
        placementStore_ = PlacementStore::forCurrentUser();

    QScreen *screen = QGuiApplication::screenAt(QPoint(origin.x, origin.y));
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    const double scale = screen ? screen->devicePixelRatio() : 1.0;

    auto *window = new WindowSurface(this);
    window_ = window;
    window->setWindowTitle(title);
    // Portrait proportions on purpose: the narrowest layout is the phone layout.
    window->setMinimumSize(kMinimumWidth, kMinimumHeight);
    // Qt places and sizes in logical pixels already; it applies the screen's scale itself. A
    // screen smaller than the default size gets a window that fits it.
    QRect requested(origin.x, origin.y, size.width, size.height);
    // The origin's part is done once it has chosen the screen; the position itself is replaced by
    // a centred one.
    if (screen)
        requested = CentredOnWorkArea(requested.size(), screen->availableGeometry());
    window->setGeometry(requested);

    WindowPlacement placement;
    if (LoadSavedPlacement(&placement, *placementStore_, ScreenWorkAreas())) {
        showCommand_ = placement.showCommand;
        // The minimum is applied in physical pixels, before the division by `scale`. At 1.5, a
        // saved left edge of 300 becomes 200.
        RaiseToMinimumTrackingSize(placement, scale);
        window->setGeometry(qRound(placement.left / scale), qRound(placement.top / scale),
                            qRound(placement.width() / scale),
                            qRound(placement.height() / scale));
    } else {
        showCommand_ = WindowPlacement::kShowNormal;
    }

    ApplyTitleBarTheme(window);
    return OnCreated();
}

void Win32Window::Destroy()
{
    OnDestroying();
    if (window_) {
        auto *surface = static_cast<WindowSurface *>(window_.data());
        // Detach comes first because hide() delivers events that must no longer reach the owner.
        // deleteLater keeps the widget alive while its own close event is still on the stack.
        surface->detach();
        window_ = nullptr;
        surface->hide();
        surface->deleteLater();
    }
}

bool Win32Window::Show()
{
    if (!window_)
        return false;
    const bool wasVisible = window_->isVisible();
    // Any command other than maximized, including an unknown one from a stored record, shows the
    // window normally.
    if (showCommand_ == WindowPlacement::kShowMaximized)
        window_->showMaximized();
    else
        window_->showNormal();
    return wasVisible;
}

void Win32Window::SetQuitWhenClosed(bool quitWhenClosed)
{
    quitWhenClosed_ = quitWhenClosed;
}

void Win32Window::SetChildView(QWidget *view)
{
    if (!window_ || !view)
        return;
    childView_ = view;
    auto *layout = qobject_cast<QVBoxLayout *>(window_->layout());
    if (!layout) {
        // Created on the first call and reused later. Adding the view to the layout makes it a
        // child of the window, which then deletes it.
        layout = new QVBoxLayout(window_);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->setSpacing(0);
    }
    layout->addWidget(view);
    view->setGeometry(window_->rect());
    view->show();
    view->update();
    view->setFocus();
}

void Win32Window::handleClose()
{
    // Saving must precede Destroy, which clears window_; SavePlacement stores nothing for a null
    // window.
    if (placementStore_)
        SavePlacement(window_, *placementStore_);
    // Copied first, so nothing an OnDestroying override does can change the decision.
    const bool quit = quitWhenClosed_;
    Destroy();
    if (quit)
        QCoreApplication::exit(0);
}

bool Win32Window::HandleMessage(QWidget *window, QEvent *event)
{
    switch (event->type()) {
    case QEvent::Close:
        event->accept();
        handleClose();
        // The owner is detached by now. Returning true keeps the event from QWidget's own close
        // handling, while the cases below return false so that Qt still processes theirs.
        return true;
    case QEvent::WindowActivate:
        if (childView_)
            childView_->setFocus();
        return false;
    case QEvent::ThemeChange:
        ApplyTitleBarTheme(window);
        return false;
    default:
        return false;
    }
}

bool Win32Window::OnCreated()
{
    return true;
}

void Win32Window::OnDestroying()
{
}

} // namespace host
