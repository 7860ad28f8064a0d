#include "plugins/firebase_core/firebase_core_plugin.h"

#include "cloud/backend/back_end.h"
#include "engine/plugin_registrar.h"
#include "plugins/api/channel_names.h"

void RegisterFirebaseCorePlugin(engine::PluginRegistrar *registrar)
{
    // The application initialises the default app through this channel at start-up; the engine
    // is opened then, not here.
    registrar->channels().serve<cloud::BackEnd>(
        QString::fromLatin1(plugins::channels::kFirebaseCore), cloud::BackEnd::shared());
}
