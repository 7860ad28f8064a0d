#include "plugins/firebase_auth/firebase_auth_plugin.h"

#include "engine/plugin_registrar.h"

void RegisterFirebaseAuthPlugin(engine::PluginRegistrar *registrar)
{
    Q_UNUSED(registrar);
}
