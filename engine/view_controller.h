#pragma once

#include "engine/engine.h"
#include "engine/engine_export.h"
#include "engine/engine_project.h"

#include <QEvent>
#include <QLibrary>
#include <QPointer>
#include <QString>

#include <memory>
#include <optional>

class QWidget;

namespace engine {

// The module's entry point as the engine calls it.
using AppEntrypoint = void (*)(Engine *engine);

// Owns the engine and its view. Creating it loads the application module and resolves its entry
// point; the entry point runs on the event loop right after the host has registered its plugins.
class KORVALINE_ENGINE_EXPORT ViewController {
public:
    // Null when the module cannot be loaded or has no such entry point; `error` says why.
    static std::unique_ptr<ViewController> create(int width, int height,
                                                  const EngineProject &project,
                                                  QString *error = nullptr);
    ~ViewController();

    ViewController(const ViewController &) = delete;
    ViewController &operator=(const ViewController &) = delete;

    Engine *engine() const noexcept { return engine_.get(); }
    QWidget *view() const noexcept { return view_.data(); }

    // A top-level window event offered to the engine first; a value means the engine handled it
    // and that is the result.
    std::optional<bool> handleTopLevelWindowEvent(QEvent *event);

private:
    ViewController() = default;

    QPointer<QWidget> view_;
    std::unique_ptr<Engine> engine_;
};

} // namespace engine
