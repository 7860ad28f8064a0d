#pragma once

#include "engine/channel_registry.h"
#include "engine/engine_export.h"
#include "engine/engine_project.h"
#include "engine/frame_presentation.h"
#include "engine/plugin_registrar.h"

#include <QObject>
#include <QPointer>

#include <functional>
#include <map>
#include <memory>

class QWidget;

namespace engine {

// The running UI engine: one per view controller. It owns the plugin registrars and produces
// frames of the module's root screen; the host learns of the first one through the next-frame
// callback so that it never shows an empty window.
class KORVALINE_ENGINE_EXPORT Engine : public FramePresentation {
    Q_OBJECT

public:
    Engine(EngineProject project, QWidget *view);
    ~Engine() override;

    // The engine the module runs in; null when none is running.
    static Engine *current();

    const EngineProject &project() const noexcept { return project_; }
    QWidget *view() const;
    ChannelRegistry &channels() const;

    // The same registrar for the same name for the whole life of the engine.
    PluginRegistrar *registrarForPlugin(const QString &pluginName);

    // Runs once, after the next frame has been drawn.
    void setNextFrameCallback(std::function<void()> callback);
    // Asks for a frame even when nothing changed, so a pending next-frame callback runs.
    void forceRedraw();
    // Installed fonts changed: resolve every text's font again and lay the screen out anew.
    void reloadSystemFonts();

    // Called by the module: `root` becomes the screen the engine draws. Frames are produced only
    // from here on; until then a requested frame waits.
    void runApp(QWidget *root);
    QWidget *rootWidget() const;
    bool hasDrawnFrame() const noexcept { return framesDrawn_ > 0; }

Q_SIGNALS:
    void frameDrawn();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void scheduleFrame();
    void drawFrame();

    EngineProject project_;
    QPointer<QWidget> view_;
    QPointer<QWidget> root_;
    std::map<QString, std::unique_ptr<PluginRegistrar>> registrars_;
    std::function<void()> nextFrameCallback_;
    bool frameScheduled_ = false;
    bool frameRequested_ = false;
    int framesDrawn_ = 0;
    bool watchingForPresentation_ = false;
};

} // namespace engine
