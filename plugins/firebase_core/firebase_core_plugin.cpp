#include "plugins/firebase_core/firebase_core_plugin.h"

#include "engine/plugin_registrar.h"

void RegisterFirebaseCorePlugin(engine::PluginRegistrar *registrar)
{
    Q_UNUSED(registrar);
}
