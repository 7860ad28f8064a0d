#pragma once

#include "engine/engine_project.h"
#include "engine/view_controller.h"
#include "host/win32_window.h"

#include <memory>

namespace host {

// The main window: runs the engine on the application module inside itself and appears only
// once the engine has drawn its first frame, so the user never sees an empty window.
class HostWindow : public Win32Window {
public:
    explicit HostWindow(const engine::EngineProject &project);
    ~HostWindow() override;

    engine::ViewController *viewController() const { return viewController_.get(); }

protected:
    bool HandleMessage(QWidget *window, QEvent *event) override;
    bool OnCreated() override;
    void OnDestroying() override;

private:
    engine::EngineProject project_;
    std::unique_ptr<engine::ViewController> viewController_;
};

} // namespace host
