#pragma once

#include "engine/channel_registry.h"
#include "engine/engine_export.h"

#include <QString>

class QWidget;

namespace engine {

class Engine;

// What a plugin gets from the engine when it registers: its name, the channels it may serve and
// the view (for dialogs that need a parent).
class KORVALINE_ENGINE_EXPORT PluginRegistrar {
public:
    PluginRegistrar(Engine *engine, QString pluginName);

    const QString &pluginName() const noexcept { return pluginName_; }
    Engine *engine() const noexcept { return engine_; }
    ChannelRegistry &channels() const;
    QWidget *view() const;

private:
    Engine *engine_;
    QString pluginName_;
};

} // namespace engine
