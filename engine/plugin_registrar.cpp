/*
 * Forwards channel and view requests through an engine pointer it does not own; the engine must
 * outlive it.
 */
#include "engine/plugin_registrar.h"

#include "engine/engine.h"

namespace engine {

PluginRegistrar::PluginRegistrar(Engine *engine, QString pluginName)
    : engine_(engine)
    , pluginName_(std::move(pluginName))
{
}

ChannelRegistry &PluginRegistrar::channels() const
{
    return engine_->channels();
}

QWidget *PluginRegistrar::view() const
{
    return engine_->view();
}

} // namespace engine
