#include "engine/engine.h"

#include "engine/event_errors.h"

#include <QApplication>
#include <QEvent>
#include <QTimer>
#include <QVBoxLayout>
#include <QWidget>

namespace engine {

namespace {
Engine *g_current = nullptr;
}

Engine::Engine(EngineProject project, QWidget *view)
    : project_(std::move(project))
    , view_(view)
{
    g_current = this;
}

Engine::~Engine()
{
    // Plugin implementations must not outlive the engine they were registered with.
    ChannelRegistry::instance().clear();
    // Nor may the module's error handler: the module can be unloaded after this.
    setEventErrorHandler(nullptr);
    if (g_current == this)
        g_current = nullptr;
}

Engine *Engine::current()
{
    return g_current;
}

QWidget *Engine::view() const
{
    return view_.data();
}

ChannelRegistry &Engine::channels() const
{
    return ChannelRegistry::instance();
}

PluginRegistrar *Engine::registrarForPlugin(const QString &pluginName)
{
    auto &slot = registrars_[pluginName];
    if (!slot)
        slot = std::make_unique<PluginRegistrar>(this, pluginName);
    return slot.get();
}

void Engine::setNextFrameCallback(std::function<void()> callback)
{
    nextFrameCallback_ = std::move(callback);
}

void Engine::forceRedraw()
{
    frameRequested_ = true;
    scheduleFrame();
}

void Engine::reloadSystemFonts()
{
    if (!view_)
        return;
    QEvent fontChange(QEvent::ApplicationFontChange);
    QApplication::sendEvent(view_, &fontChange);
    const auto children = view_->findChildren<QWidget *>();
    for (QWidget *child : children) {
        QApplication::sendEvent(child, &fontChange);
        child->updateGeometry();
    }
    forceRedraw();
}

void Engine::runApp(QWidget *root)
{
    if (!view_ || !root)
        return;
    if (root_ && root_ != root)
        root_->deleteLater();
    root_ = root;
    auto *layout = qobject_cast<QVBoxLayout *>(view_->layout());
    if (!layout) {
        layout = new QVBoxLayout(view_);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->setSpacing(0);
    }
    layout->addWidget(root);
    root->show();
    if (!hasPresentedFrame() && !watchingForPresentation_) {
        // Application-wide only until the view's first paint: the paint goes to whichever of
        // its widgets needs it, not necessarily to the view itself.
        qApp->installEventFilter(this);
        watchingForPresentation_ = true;
    }
    frameRequested_ = true;
    scheduleFrame();
}

bool Engine::eventFilter(QObject *watched, QEvent *event)
{
    if (watchingForPresentation_ && event->type() == QEvent::Paint && watched->isWidgetType() && view_
        && view_->isVisible() && static_cast<QWidget *>(watched)->window() == view_) {
        qApp->removeEventFilter(this);
        watchingForPresentation_ = false;
        // Queued, so the paint in hand (and the rest of that frame) is finished first.
        QMetaObject::invokeMethod(
            this,
            [this] { markPresented(); },
            Qt::QueuedConnection);
    }
    return QObject::eventFilter(watched, event);
}

QWidget *Engine::rootWidget() const
{
    return root_.data();
}

void Engine::scheduleFrame()
{
    if (frameScheduled_ || !root_)
        return;
    frameScheduled_ = true;
    QTimer::singleShot(0, this, [this] { drawFrame(); });
}

void Engine::drawFrame()
{
    frameScheduled_ = false;
    if (!view_ || !root_ || !frameRequested_)
        return;
    frameRequested_ = false;

    if (view_->isVisible()) {
        view_->repaint();
    } else {
        // The window stays hidden until the first frame exists: settle its style and layout so
        // that the paint the host's show brings draws the finished screen. Painting it into an
        // image here as well would draw the whole screen twice before anybody sees it.
        view_->ensurePolished();
        if (auto *layout = view_->layout())
            layout->activate();
    }
    ++framesDrawn_;
    Q_EMIT frameDrawn();

    if (auto callback = std::exchange(nextFrameCallback_, nullptr))
        callback();
}

} // namespace engine
