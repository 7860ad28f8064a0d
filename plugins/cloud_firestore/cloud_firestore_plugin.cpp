#include "plugins/cloud_firestore/cloud_firestore_plugin.h"

#include "engine/plugin_registrar.h"

void RegisterCloudFirestorePlugin(engine::PluginRegistrar *registrar)
{
    Q_UNUSED(registrar);
}
