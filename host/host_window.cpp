#include "host/host_window.h"

#include "host/register_host_plugins.h"

#include <QEvent>
#include <QWidget>

namespace host {

HostWindow::HostWindow(const engine::EngineProject &project)
    : project_(project)
{
}

HostWindow::~HostWindow()
{
    // A window that was never closed through the event loop still owns its engine.
    viewController_.reset();
}

bool HostWindow::OnCreated()
{
    if (!Win32Window::OnCreated())
        return false;

    const QSize client = GetHandle()->size();
    viewController_ = engine::ViewController::create(client.width(), client.height(), project_);
    if (!viewController_ || !viewController_->engine() || !viewController_->view())
        return false;

    engine::Engine *engine = viewController_->engine();
    RegisterHostPlugins(engine);
    SetChildView(viewController_->view());
    engine->setNextFrameCallback([this] { Show(); });
    // A frame follows in any case, so the callback runs even when the engine drew before it was
    // set.
    engine->forceRedraw();
    return true;
}

void HostWindow::OnDestroying()
{
    if (viewController_) {
        auto controller = std::move(viewController_);
        controller.reset();
    }
}

bool HostWindow::HandleMessage(QWidget *window, QEvent *event)
{
    if (viewController_) {
        if (const auto result = viewController_->handleTopLevelWindowEvent(event))
            return *result;
        if (event->type() == QEvent::ApplicationFontChange || event->type() == QEvent::FontChange)
            viewController_->engine()->reloadSystemFonts();
    }
    return Win32Window::HandleMessage(window, event);
}

} // namespace host
